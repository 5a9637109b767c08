#pragma once

// Bringing a profile's game settings back from its newest settings backup.

#include <filesystem>
#include <string_view>

#include "foundation/error.h"
#include "profiles/backups.h"
#include "records/profile.h"

namespace zenvar {

// What a restore answers for a profile that has no settings backup.
inline constexpr std::string_view kNoSettingsBackupText = "Bu profil için ayar yedeği yok.";

// Restores the settings files listed in the profile's newest backup into its game folder. Every
// check (the backup's profile, its paths, links on the way to each target, the 256 MiB cap on the
// declared sizes, each entry's size and the fingerprint) passes before anything is written; then
// the current settings are backed up, so that the restore can be undone, and the files are
// replaced one by one. Settings files the backup does not list stay as they are.
Status restore_profile_settings(const std::filesystem::path& data_dir, const Profile& profile);
// The same, naming the backup of the current settings after the given clock's time.
Status restore_profile_settings(const std::filesystem::path& data_dir, const Profile& profile,
                                const BackupClock& clock);

}  // namespace zenvar

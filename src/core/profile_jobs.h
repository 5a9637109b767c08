#pragma once

// The job bodies that work on one profile's folder: the settings backup and restore, a mod job,
// and the two jobs that make a new profile. The two that make a profile remove its folder again
// when the core has gone before it could list the profile, so no unlisted folder remains.

#include <optional>
#include <string>
#include <string_view>

#include "core/jobs.h"
#include "foundation/error.h"
#include "records/profile.h"

namespace zenvar {

inline constexpr std::string_view kSettingsRestoredText =
    "Profilin son ayar yedeği geri yüklendi. Geri yükleme öncesindeki ayarlar da yedeklendi.";
inline constexpr std::string_view kNoSettingsYetText = "Bu profil henüz oyun ayarı oluşturmamış. Kayıtları korunuyor.";
inline constexpr std::string_view kSettingsBackedUpText =
    "Profil ayarları yedeklendi. Son 10 farklı ayar yedeği saklanır.";

// Restores the newest settings backup, or makes a new one; a `status` text, then `finished`.
void options_backup_worker(job::SettingsBackup job);

// Runs the mod command's procedure; `finished`.
void mod_job_worker(job::ModJob job);

// Settles the new profile's loader version and creates its game folder; `ProfileInstalled`.
void configured_profile_worker(job::ConfiguredProfile job);

// Copies the source profile into a new one under the trimmed name; `ProfileInstalled`.
void copy_profile_worker(job::CopyProfile job);

}  // namespace zenvar

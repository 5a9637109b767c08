#pragma once

// Applies a confirmed mod plan to a profile: refuses a profile or manifest that changed since the
// plan was made, verifies the mods installed before, never overwrites a file of the mods folder,
// downloads everything into a staging folder, links the verified files into the mods folder,
// writes the manifest last, and removes its own links again when anything fails.

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "mods/mod_download.h"
#include "mods/mod_plan.h"
#include "records/profile.h"

namespace zenvar {

// The profile's game folder, after refusing a link at the data folder, its "instances", the game
// folder or its mods folder.
Result<std::filesystem::path> profile_mods_dir(const std::filesystem::path& data_dir, const Profile& profile);

// A Modrinth plan, its files from Modrinth's CDN.
Status apply_mod_plan(const std::filesystem::path& data_dir, const Profile& profile, ModPlan plan,
                      const std::atomic<bool>& cancel, const ModStatusCallback& status,
                      const ModProgressCallback& progress);

// A CurseForge plan into the game folder that profile_mods_dir gave, its files from CurseForge's
// file servers.
Status apply_curseforge_plan(const std::filesystem::path& game_dir, const Profile& profile, ModPlan plan,
                             const std::atomic<bool>& cancel, ModProgressContext& context);

// The last step of both and of adding the performance pack to a profile, once every staged file
// is whole: records the change in the staging folder (mods/mod_change.h), gives the file of each
// staged entry its name in the mods folder (a hard link, or where the drive makes none a recorded
// move, never over an existing name), then writes the manifest of `entries` with the staged
// entries added, and removes the staging folder. A failure records the change as abandoned, takes
// out again the files placed (newest first) and becomes "Mod kurulumu başarısız; bu işlemde
// eklenen dosyalar geri alındı." with the failure as cause; "Kurulum geri alınamadı" when a placed
// file cannot be taken out (the staging folder then stays), "Geçici mod dosyaları temizlenemedi"
// when the staging folder cannot be removed.
Status commit_staged_mods(const std::filesystem::path& game_dir, const std::filesystem::path& staging,
                          const std::vector<InstalledModEntry>& staged, const std::atomic<bool>& cancel,
                          std::vector<InstalledModEntry> entries);

// Ends an install that failed before its commit: the staging folder goes, the failure is wrapped
// as a failed install.
Status abandon_staged_mods(const std::filesystem::path& staging, const Error& failure);

}  // namespace zenvar

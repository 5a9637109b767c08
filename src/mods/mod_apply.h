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

// The last step of both and of adding the performance pack to a profile: links the file of each
// staged entry under its name in the mods folder (an existing name fails), recording each link in
// `created` and each entry in `entries`, then writes the manifest of `entries`. Where the file
// system makes no hard links, the staged file is moved there instead, each move recorded first
// in the staging folder (ModMoveJournal), again never over an existing name.
Status commit_staged_mods(const std::filesystem::path& game_dir, const std::filesystem::path& staging,
                          const std::vector<InstalledModEntry>& staged, const std::atomic<bool>& cancel,
                          std::vector<std::filesystem::path>& created, std::vector<InstalledModEntry>& entries);

// After a commit (or a failure on the way to it): a failure removes the files placed, newest first,
// and becomes "Mod kurulumu başarısız; bu işlemde eklenen dosyalar geri alındı." with the failure as
// cause; then the staging folder goes ("Geçici mod dosyaları temizlenemedi" when it cannot).
Status finish_staged_mods(const std::filesystem::path& staging, const std::vector<std::filesystem::path>& created,
                          Status outcome);

}  // namespace zenvar

#pragma once

// CurseForge content in a profile: mods through a plan of the same shape as a Modrinth plan,
// recorded in mods.lock.json under "cf-" ids and applied through the same staged install; and
// resource, shader and data packs installed at once, one file of one project.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "game/list_rules.h"
#include "mods/mod_download.h"
#include "mods/mod_plan.h"
#include "platforms/curseforge_keys.h"
#include "records/profile.h"
#include "records/services/curseforge.h"

namespace zenvar {

// The manifest marks a CurseForge project's entry with this prefix before the project number;
// such an entry is never looked up at Modrinth.
inline constexpr std::string_view kCurseForgeEntryPrefix = "cf-";

// The download record of a CurseForge file, refused with a text naming the project when the
// launcher could not fetch or verify it.
Result<ModrinthFile> curseforge_plan_entry(std::string_view name, const CfFile& file,
                                           std::span<const std::string_view> endings);

// The plan for the project (and file, or its newest fitting one) and its required dependencies;
// `game_dir` is the profile's game folder from profile_mods_dir. Writes nothing.
Result<ModPlan> plan_curseforge_install(const CurseForgeKeys& keys, const Profile& profile,
                                        const std::filesystem::path& game_dir, std::uint32_t project,
                                        std::optional<std::uint32_t> file);

// The body of the CurseForge install job.
Status run_curseforge_install(const std::filesystem::path& data_dir, const Profile& profile, ModPlan plan,
                              const std::atomic<bool>& cancel, const ModStatusCallback& status,
                              const ModProgressCallback& progress);

// One pack file into its folder; the same file already there (by SHA-1) is kept without a
// download, another file of that name fails.
Result<ModrinthFile> install_curseforge_file(const CurseForgeKeys& keys, const std::filesystem::path& data_dir,
                                             const Profile& profile, ContentKind kind, std::uint32_t project,
                                             std::uint32_t file, const std::optional<std::string>& world);

}  // namespace zenvar

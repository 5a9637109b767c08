#pragma once

// Works out a complete mod plan from Modrinth before anything is downloaded: the best fitting
// version of every selected mod, every required dependency (recursively), what is installed
// already, and whether the result stays within a profile's limits. Nothing on disk changes.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "mods/mod_plan.h"
#include "records/profile.h"

namespace zenvar {

// The planned mods while resolving, by project id.
struct PlannedMod {
  InstalledModEntry entry;
  ModrinthFile file;
};
using PlannedSet = std::map<std::string, PlannedMod>;

// The plan for these selections (1 to 32 Modrinth ids or slugs; a version id only with exactly
// one) on a profile with a mod loader whose game folder is `game_dir`, or the first failure.
Result<ModPlan> resolve_mod_plan(const Profile& profile, const std::filesystem::path& game_dir,
                                 const std::vector<std::string>& selections,
                                 const std::optional<std::string>& version_id);

// The projects a user selected for one install: 1 to 32 ("1–32 mod seçin."), each a Modrinth id
// ("Modrinth kimliği geçersiz."). Checked before anything is asked of Modrinth.
Status check_mod_selection(const std::vector<std::string>& selections);

// Adds the version and what it requires to the planned set, with the warnings that arise.
Status resolve_mod_dependencies(const ModrinthVersion& version, const Profile& profile,
                                const std::vector<InstalledModEntry>& installed, PlannedSet& planned,
                                std::vector<std::string>& warnings, bool selected);

// The file a version installs: its first primary ".jar", else its first ".jar" (the ending
// compared exactly, so ".JAR" does not count); none without one.
const ModrinthFile* choose_jar_file(const std::vector<ModrinthFile>& files);

// The loaders that can hold mods: Fabric, Quilt, NeoForge and Forge.
bool loader_takes_mods(Loader loader);

// The refusal of a profile whose loader takes no mods.
inline constexpr std::string_view kNoModLoaderMessage =
    "Bu profil mod desteklemiyor; Fabric, Quilt, NeoForge veya Forge profili oluştur.";

}  // namespace zenvar

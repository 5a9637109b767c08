#pragma once

// The Modrinth versions of a mod as one profile sees them: the choice the interface offers when a
// mod is installed, and the updates of the mods a profile's manifest lists.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"
#include "records/profile.h"
#include "records/services/modrinth.h"

namespace zenvar {

struct ModVersionChoice {
  std::optional<std::string> recommended;     // the id of the first compatible version
  std::vector<ModrinthVersion> compatible;    // best first
  std::vector<ModrinthVersion> incompatible;  // Modrinth's order; empty unless asked for
};

struct ModUpdate {
  std::string project_id;  // the manifest entry's
  std::string current;     // its installed version id
  ModrinthVersion update;
};

// The versions of the mod project for the profile's game version and loader (Quilt takes
// Fabric's too), best first; with `include_incompatible` also every other version. A project that
// is no mod fails with "Yalnızca mod projeleri kurulabilir.".
Result<ModVersionChoice> choose_mod_versions(std::string_view project, const Profile& profile, bool include_incompatible);

// For each Modrinth entry of the profile's manifest, in manifest order, enabled or not: its best
// compatible version when that is another version and either the installed one is no longer
// compatible or the best one is newer. CurseForge entries are not Modrinth projects and are
// passed over. The first entry whose project cannot be read fails the whole check.
Result<std::vector<ModUpdate>> check_mod_updates(const std::filesystem::path& game_dir, const Profile& profile);

// The answers' forms: {project_id, current, update}, and {recommended, compatible, incompatible}.
json::Value write_json(const ModUpdate& value);
json::Value write_json(const ModVersionChoice& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModUpdate>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModVersionChoice>);

}  // namespace zenvar

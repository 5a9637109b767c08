#pragma once

// A mod plan: what one install will add to a profile, resolved before the user confirms it and
// applied only as it was shown.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/uuid.h"
#include "records/mod_manifest.h"
#include "records/services/modrinth.h"

namespace zenvar {

// The most one install may download (512 MiB).
inline constexpr std::uint64_t kMaxModPlanBytes = 512ull * 1024 * 1024;

struct ModPlan {
  std::vector<InstalledModEntry> installed;  // the profile's manifest entries when planned
  std::vector<std::string> promote;          // installed projects the user selected again
  std::string mc;                            // the profile's game version when planned
  std::vector<InstalledModEntry> entries;    // appended to the manifest, in plan order
  std::vector<std::string> warnings;
  std::vector<ModrinthFile> files;  // one per entry, same order (CurseForge files in the same shape)
  std::string manifest_snapshot;    // mods.lock.json's bytes when planned, empty without one
  std::optional<std::string> loader_version;
  Uuid id;
  Uuid profile;
  std::uint64_t total_bytes = 0;
};

// The `installed_at` of a manifest entry made now: whole seconds since 1970 (0 on a clock set
// earlier).
std::uint64_t manifest_time_now();

// The interface's form: installed, promote, id, profile, mc, loader_version, entries, warnings,
// total_bytes, compact. The files and the snapshot stay inside.
std::string write_mod_plan(const ModPlan& plan);
json::Value write_json(const ModPlan& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModPlan>);

}  // namespace zenvar

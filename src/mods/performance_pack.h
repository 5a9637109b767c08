#pragma once

// The performance pack: a fixed list of nine public Fabric mods on Modrinth. A choice among them
// and a game version become a PerformancePlan: the newest stable Fabric release of each chosen
// mod built for exactly that version, everything it requires, one ".jar" per mod. Only
// Modrinth's public API is read; nothing is written.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "records/services/modrinth.h"

namespace zenvar {

struct PerformanceCandidate {
  std::string_view key;         // the name the interface sends
  std::string_view project_id;  // the Modrinth project
  std::string_view name;        // shown in warnings
};

inline constexpr PerformanceCandidate performance_candidates[] = {
    {"sodium", "AANobbMI", "Sodium"},
    {"lithium", "gvQqBUqZ", "Lithium"},
    {"ferritecore", "uXXizFIs", "FerriteCore"},
    {"iris", "YL57xq9U", "Iris Shaders"},
    {"immediatelyfast", "5ZwdcRci", "ImmediatelyFast"},
    {"entityculling", "NNAgCjsB", "Entity Culling"},
    {"modmenu", "mOgUt4GM", "Mod Menu"},
    {"zoomify", "w7ThoJFB", "Zoomify"},
    {"continuity", "1IjD5062", "Continuity"},
};

struct PerformancePackMod {
  std::string project_id;
  std::string title;
  std::string version_id;
  std::string version;
  std::string filename;
  std::uint64_t size = 0;
  bool dependency = false;  // came in as another mod's requirement
  ModrinthFile file;
  // The projects this version requires (all of them in the plan) and those it declares
  // incompatible, for the installed-mod manifest.
  std::vector<std::string> requires_;
  std::vector<std::string> incompatible;
};

struct PerformancePlan {
  std::string minecraft_version;
  std::vector<PerformancePackMod> mods;  // by title
  std::vector<std::string> warnings;
};

// The seven shown fields of each mod, keys in field order (the file record stays out).
nlohmann::ordered_json performance_mods_json(const std::vector<PerformancePackMod>& mods);
json::Value write_json(const PerformancePackMod& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<PerformancePackMod>);

// The plan for the selection (1 to 9 keys of the table) and the game version, or the first
// failure's text.
Result<PerformancePlan> resolve_performance_pack(const std::string& minecraft_version,
                                                 const std::vector<std::string>& selection);

// Sodium, Lithium and FerriteCore.
Result<PerformancePlan> default_performance_selection(const std::string& minecraft_version);

// The working state of one resolution.
struct PackResolver {
  struct Resolved {
    Project project;
    ModrinthVersionBrief version;
    bool dependency = false;
  };
  std::vector<std::string> warnings;
  HttpClient client;
  std::string minecraft_version;
  std::map<std::string, Resolved> resolved;
};

// The newest stable Fabric release of the project for the resolver's version, if any.
Result<std::optional<ModrinthVersionBrief>> fetch_pack_versions(PackResolver& resolver, std::string_view project_id);

// Adds the version and, recursively, what it requires.
Status resolve_pack_dependencies(PackResolver& resolver, const ModrinthVersionBrief& version, bool dependency);

}  // namespace zenvar

#pragma once

// Merging a Fabric or Quilt loader profile into the vanilla version document of the same game
// version: one self-contained document to launch, with the loader's libraries first, each
// marked "zenvarlauncher_fabric". Pure: no network, no files.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "loaders/fabric_services.h"

namespace zenvar {

struct MavenPath {
  std::string relative_path;  // a/b/c/1.0/c-1.0[-classifier].jar
  std::string dedup_key;      // group:artifact:classifier (the version left out)
};

// The library path and the duplicate key of a "group:artifact:version[:classifier]" coordinate.
Result<MavenPath> fabric_maven_path(std::string_view coordinate);

// The vanilla document with the loader profile's id, main class, arguments (after the vanilla
// ones) and libraries (rebuilt and marked, first occurrence of each key winning), followed by
// the vanilla libraries whose key no loader library has.
Result<nlohmann::json> merge_fabric_profile(const LoaderService& service, const nlohmann::json& vanilla,
                                            const nlohmann::json& loader_profile, std::string_view game);

}  // namespace zenvar

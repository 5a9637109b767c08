#pragma once

// Merging a Forge or NeoForge version document (the installer's version.json) into the vanilla
// document: the loader's main class, both argument lists extended, and a library list led by
// the loader's libraries, each marked "zenvarlauncher_loader". Pure.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "records/profile.h"

namespace zenvar {

// "group:artifact:classifier" of a library name (everything from the first "@" dropped; missing
// pieces empty; the version left out).
std::string library_key(std::string_view name);

Result<nlohmann::json> merge_forge_version(Loader loader, const nlohmann::json& vanilla,
                                           const nlohmann::json& loader_version, std::string_view minecraft);

}  // namespace zenvar

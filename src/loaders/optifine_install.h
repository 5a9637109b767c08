#pragma once

// Installing one OptiFine build for one Minecraft version: the installer found through the
// mirror's redirects (the final address carries its SHA-1), downloaded and checked, its
// launchwrapper library taken out, and its Patcher run on the vanilla client jar to write the
// OptiFine library. The result is a small version document that the merge turns into a launch.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"

namespace zenvar {

struct OptiFineInstall {
  std::function<void(const std::string&)> report;
  std::string build_id;  // type "+" patch, already checked
  std::string minecraft;
  std::string type;
  std::string patch;
  std::filesystem::path staging_dir;  // fresh and empty
  const std::atomic<bool>& cancel;
  std::filesystem::path libraries_dir;  // <data>/minecraft/libraries
  std::filesystem::path game_dir;       // <data>/minecraft
  const nlohmann::json& vanilla;
  std::filesystem::path java;
};

// {"id","inheritsFrom","libraries":[OptiFine, launchwrapper],"zenvarlauncher_installer_sha1"}.
Result<nlohmann::json> install_optifine(const OptiFineInstall& install);

// <data>/minecraft/optifine/optifine-<mc>-<build id>.json, both ids checked first.
Result<std::filesystem::path> optifine_version_json_path(const std::filesystem::path& data_dir,
                                                         std::string_view minecraft, std::string_view build_id);

// The vanilla document with the launchwrapper's main class, the OptiFine tweaker after the game
// arguments, and the OptiFine libraries before the vanilla ones.
Result<nlohmann::json> merge_optifine_version(const nlohmann::json& vanilla, const nlohmann::json& optifine,
                                              std::string_view minecraft);

// A library provided on disk by the install: an empty address and digest, marked "optifine".
nlohmann::json optifine_library_entry(std::string_view name, std::string_view path);

}  // namespace zenvar

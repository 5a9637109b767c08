#pragma once

// Installing Forge or NeoForge the way their official installer does, without its window: the
// installer jar checked against the SHA-1 published beside it, the libraries it carries and
// lists put in place, the vanilla client jar made sure of, and the client processors run.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "records/profile.h"

namespace zenvar {

struct ForgeInstall {
  std::function<void(const std::string&)> report;
  Loader loader;               // Forge or NeoForge
  std::string loader_version;  // already passed the id rule
  std::string minecraft;
  HttpClient& client;          // loader_http_client
  std::filesystem::path staging_dir;  // fresh and empty
  const std::atomic<bool>& cancel;
  std::filesystem::path libraries_dir;  // <data>/minecraft/libraries
  std::filesystem::path game_dir;       // <data>/minecraft
  const nlohmann::json& vanilla;
  std::filesystem::path java;
};

// The installer's version.json, once everything it needs is in place.
Result<nlohmann::json> run_forge_installer(const ForgeInstall& install);

// <data>/minecraft/<folder word>/<folder word>-<mc>-<version>.json, both ids checked first.
Result<std::filesystem::path> forge_version_json_path(const std::filesystem::path& data_dir, Loader loader,
                                                      std::string_view minecraft, std::string_view loader_version);

}  // namespace zenvar

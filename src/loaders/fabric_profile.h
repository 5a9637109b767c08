#pragma once

// The version document a Fabric or Quilt profile is launched with: the loader profile of the
// (game version, loader version) pair from the meta service, or its cached copy when the service
// cannot be reached, checked, merged into the vanilla document, its library digests completed
// from the Maven ".sha1" files, and cached again with those digests.

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "loaders/fabric_services.h"
#include "records/profile.h"

namespace zenvar {

// <data>/minecraft/<folder>/<loader artifact>-<loader version>-<game>.json, after the id rule on
// both versions and on the whole profile id.
Result<std::filesystem::path> fabric_profile_path(const std::filesystem::path& data_dir, const LoaderService& service,
                                                  std::string_view loader_version, std::string_view game);

struct FabricProfile {
  nlohmann::json merged;       // every loader library with its SHA-1
  std::string loader_version;  // the profile's, or the one picked for it
};

// A profile without a loader version takes the service's newest stable one (which needs the
// network, cache or not).
Result<FabricProfile> fetch_fabric_profile(const LoaderService& service, const std::filesystem::path& data_dir,
                                            const Profile& profile, const nlohmann::json& vanilla,
                                            const std::atomic<bool>& cancel);

}  // namespace zenvar

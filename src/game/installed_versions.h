#pragma once

// Which combinations are installed and intact in the data folder.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/uuid.h"
#include "game/loader_profiles.h"
#include "records/installation_records.h"
#include "records/json/codec_fwd.h"
#include "records/profile.h"
#include "records/services/version_manifest.h"

namespace zenvar {

struct InstalledVersion {
  Combination combination;
  std::optional<Uuid> quick_id;  // the first Quick profile of the same combination

  friend bool operator==(const InstalledVersion&, const InstalledVersion&) = default;
};

// True when every file of the combination verifies and its receipt, when there is one, matches.
bool check_installation(const std::filesystem::path& data_dir, const Combination& combination,
                        const ManifestVersion& manifest_entry, const LoaderProfiles& loaders);

// The installed combinations named by the profiles, the receipts, the Fabric loader profiles
// and the version folders, in that order of discovery, each once.
std::vector<InstalledVersion> prepare_installation(const std::filesystem::path& data_dir,
                                                   std::span<const Profile> profiles,
                                                   std::span<const ManifestVersion> versions,
                                                   const LoaderProfiles& loaders);

// {"mc":…,"loader":…,"loader_version":…,"quick_id":…} for each, as a compact array.
std::string serialize_installed_versions(const std::vector<InstalledVersion>& versions);
json::Value write_json(const InstalledVersion& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<InstalledVersion>);

}  // namespace zenvar

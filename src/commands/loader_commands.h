#pragma once

// The bodies of the loader commands, run on the blocking pool once the handler has read its
// arguments and the state snapshot: the loader-version list of a game version, and the
// installation status of every custom profile.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "records/profile.h"
#include "records/services/version_manifest.h"

namespace zenvar {

// list_loader_versions: "Desteklenen bir Minecraft sürümü seçin." unless the official versions
// hold the game version; then the loader's list (none: Fabric's) as {"versions":…,
// "default_version":…}.
Result<std::string> loader_versions_answer(std::span<const ManifestVersion> versions,
                                           std::string_view minecraft_version, std::optional<Loader> loader);

// profile_statuses: {"<profile id>":"installed"|"not_installed"|"update_available",…}.
std::string profile_statuses_answer(const std::filesystem::path& data_dir, std::span<const Profile> profiles,
                                    std::span<const ManifestVersion> versions);

}  // namespace zenvar

#pragma once

// The client mod's performance mods from Modrinth, per edition: downloaded into the edition's
// performance folder, removed, and the user's decision recorded; and the shader mod Iris with a
// Sodium that Iris accepts.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/services/modrinth.h"
#include "zclient/edition_choice.h"

namespace zenvar {

// Installs (or removes) the performance mods of the edition in the data folder, then lists the
// editions.
Result<std::vector<ZClientVersionStatus>> run_zclient_performance(std::string_view minecraft, bool install);

Status install_zclient_performance(const std::filesystem::path& data_dir, std::string_view minecraft);
Status remove_zclient_performance(const std::filesystem::path& data_dir, std::string_view minecraft);
Status install_iris(const std::filesystem::path& data_dir, std::string_view minecraft);

// The Fabric versions of a mod for the game version, as Modrinth lists them.
Result<std::vector<ModrinthVersion>> fetch_zclient_mod_versions(std::string_view slug, std::string_view minecraft);
// The first release, else the first version, else nothing.
std::optional<ModrinthVersion> pick_release_version(const std::vector<ModrinthVersion>& versions);
// Downloads the version's jar to the target, checked against the record's size and digests.
Status download_zclient_mod(const std::vector<ModrinthFile>& files, std::string_view slug,
                            const std::filesystem::path& target);

}  // namespace zenvar

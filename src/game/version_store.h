#pragma once

// The shared store of game versions in <data>/minecraft: which files make up an installation
// (a game version with its loader and loader version), their verification, the installation
// receipts, and the removal of a version's own files.

#include <atomic>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "game/loader_profiles.h"
#include "game/verified_store.h"
#include "records/installation_records.h"
#include "records/profile.h"
#include "records/services/version_manifest.h"

namespace zenvar {

// The id rule on the game version, then the loader-version rule.
Status checked_loader_version(const Combination& combination);
// The receipt's path, after the same two rules.
Result<std::filesystem::path> installation_path(const Combination& combination, const std::filesystem::path& data_dir);

Combination profile_combination(const Profile& profile);
// A new Quick profile named "Minecraft <mc> · <loader>" for the combination.
Profile new_quick_entry(const Combination& combination);

// Every file of the installation (relative to the data folder, with its SHA-1 in lower case),
// sorted by path, derived from the manifest entry, the version document, the loader's definition
// and the asset index; reads and hashes the version document but verifies nothing else.
Result<std::vector<ReceiptFile>> verify_version_files(const std::filesystem::path& data_dir,
                                                      const Combination& combination,
                                                      const ManifestVersion& manifest_entry,
                                                      const LoaderProfiles& loaders);

// Checks every listed file, through the verified-file store where it can vouch for a file; files
// that `checked` already found good for their digest are not looked at again.
Status verify_installation_files(const std::filesystem::path& data_dir, const std::vector<ReceiptFile>& files,
                                 const std::atomic<bool>* cancel, const RememberingVerifiedFiles* checked = nullptr);

// Verifies the profile's installation and writes its receipt; a receipt that already holds
// exactly those bytes is left as it is.
Status record_installation(const std::filesystem::path& data_dir, const Profile& profile,
                           const ManifestVersion& manifest_entry, const std::atomic<bool>* cancel,
                           const LoaderProfiles& loaders);

// What a launch holds when it records its installation, so that no document is read twice and
// no file is checked twice.
struct LaunchDocuments {
  const nlohmann::json& version;       // the vanilla version file, checked against the manifest entry
  const nlohmann::json& asset_index;   // the asset index that the launch fetched and checked
  const RememberingVerifiedFiles& checked;  // every file the launch found good
};

// record_installation with the launch's documents in place of reading them again.
Status record_launch_installation(const std::filesystem::path& data_dir, const Profile& profile,
                                  const ManifestVersion& manifest_entry, const std::atomic<bool>* cancel,
                                  const LoaderProfiles& loaders, const LaunchDocuments& launch);

// Deletes the receipt and the version's own files (the vanilla jar and document, or the loader's
// definition); shared libraries, assets and profiles stay.
Status remove_version_files(const std::filesystem::path& data_dir, const Combination& combination,
                            const LoaderProfiles& loaders);

}  // namespace zenvar

#pragma once

// The file-fetching steps of a launch or an install: the version file, then the client jar,
// the libraries with their natives and the assets, every file checked against its digest and
// recorded in the verified-file store. The launch runs the mod loader and the Java search
// between the two.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "game/verified_store.h"
#include "records/services/version_manifest.h"

namespace zenvar {

// Receives each status text of a launch or an install; may be called from several threads.
using StatusReport = std::function<void(const std::string&)>;

// The game's folders of one version inside the data folder.
struct VersionFolders {
  std::filesystem::path game_dir;      // <data>/minecraft
  std::filesystem::path version_dir;   // <data>/minecraft/versions/<id>
  std::filesystem::path libraries_dir; // <data>/minecraft/libraries
  std::filesystem::path natives_dir;   // <version dir>/natives
};

// The folders of a version; an id that could leave the versions folder is refused.
Result<VersionFolders> version_folders(const std::filesystem::path& data_dir, const ManifestVersion& version);

// Fetches the version file against the manifest's digest (at most kMaxDocumentBytes: the list
// gives no size) and parses it. `report` hears which file a slow server keeps it waiting for.
Result<nlohmann::json> fetch_version_document(HttpClient& client, const VersionFolders& folders,
                                              const ManifestVersion& version, const std::atomic<bool>* cancel,
                                              VerifiedFiles* verified = &verified_stores(),
                                              const StatusReport& report = nullptr);

// The Java major version a version file asks for: `javaVersion`.`majorVersion` when it is a
// non-negative whole number, else 8.
std::uint32_t java_major_of(const nlohmann::json& document);

struct GameFileClients {
  HttpClient& game_files;  // for the asset index
  bool with_fabric;        // whether the workers need Fabric clients: Fabric and Quilt profiles
};

struct FetchedGameFiles {
  std::vector<std::filesystem::path> class_path;  // the libraries in list order, then the client jar
  std::filesystem::path assets_dir;
  std::string asset_index;
  nlohmann::json index;  // the asset index, parsed
};

// Fetches the asset index, then the client jar, the libraries with their native archives and the
// asset objects, all on the asset phase's eight workers, and unpacks the natives in list order;
// reports "Minecraft <id> indiriliyor ve doğrulanıyor…", "Kütüphaneler: i / n" (in list order)
// and the asset progress. `store_hold` is the caller's one hold on the verified-file store; it
// is released once every file is in. `clients.game_files` fetches the index; the workers make
// their own clients.
Result<FetchedGameFiles> fetch_game_files(const VersionFolders& folders, const ManifestVersion& version,
                                          const nlohmann::json& document, const GameFileClients& clients,
                                          const std::atomic<bool>& cancel, const StatusReport& report,
                                          std::optional<VerifiedStoreRegistry::Handle>& store_hold,
                                          VerifiedFiles* verified = &verified_stores());

}  // namespace zenvar

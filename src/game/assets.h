#pragma once

// The asset phase of a launch or an install: the asset index that the version file names is
// fetched and checked, and every object it lists is fetched and checked on eight worker threads
// that share one queue position, one progress count and one error slot. The launch hands the
// same workers its client jar and libraries to take first (`LeadingFiles`), so one pool fetches
// every file of a version. Assets are shared by
// every profile and version: `<game dir>/assets`, with the index files in `indexes` and the
// objects, named by their SHA-1, in `objects/<first two hex>/<hash>`.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/verified_files.h"
#include "game/verified_store.h"

namespace zenvar {

// Mojang's host of the asset objects.
inline constexpr std::string_view kAssetObjectHost = "https://resources.download.minecraft.net";

// The HTTP clients of one worker, each its own; a client sets up its connection only when a file
// is found missing (HttpClient).
struct WorkerClients {
  HttpClient game_files;
  HttpClient loader;
  std::optional<HttpClient> fabric;  // only when the leading files ask for it
};

// Files the workers take before the objects, by their position 0 … count - 1. A failure of one
// ends the phase with that failure as it is (objects' failures are wrapped, see download_assets).
struct LeadingFiles {
  std::size_t count = 0;
  bool needs_fabric = false;
  // Brings leading file i in place with the worker's clients; called from the worker threads.
  std::function<Status(WorkerClients& clients, std::size_t i)> fetch;
};

// What the asset phase works with; everything belongs to the launch, which outlives the phase.
struct AssetPhaseInput {
  const nlohmann::json& version;      // the version file in use
  std::filesystem::path game_dir;     // the game-file folder, `<data>/minecraft`
  HttpClient& client;                 // the launch's game-file client, for the index (calling thread)
  const std::atomic<bool>& cancel;    // read without a lock by the phase and its downloads
  // Receives "Oyun kaynakları: n / total"; called from the worker threads, so it must be safe
  // to call from several threads at once.
  const std::function<void(const std::string&)>& report;
  VerifiedFiles* verified;            // the store of known good files, or null
  // The launch's one hold on the verified-file store. After the workers end without an error
  // the phase resets it, which writes the store when it changed, before the cancel check; the
  // launch's own later release then finds it empty, so the store is released exactly once.
  // After a failure the hold is left to the launch.
  std::optional<VerifiedStoreRegistry::Handle>& store_hold;
  const LeadingFiles* leading = nullptr;
};

// What the game's command line needs of the assets.
struct AssetsReady {
  std::filesystem::path assets_dir;  // `<game dir>/assets`
  std::string index_id;              // `assetIndex`.`id`
  nlohmann::json index;              // the index as fetched, checked and parsed
};

// Fetches the index and the objects (files already present and good are kept), after the leading
// files when there are any. The eight workers each get their own clients
// (`game_files_http_client()`, `loader_http_client()`, `game_http_client()`). Fails with one error, among
// them "Minecraft tanımında <key> eksik", "Kaynak listesi eksik", "Geçersiz kaynak özeti.",
// "Kaynak indirilemedi: <the failed download>" and "İşlem iptal edildi.". Objects fetched
// before a failure or a cancel stay on disk and in the store.
Result<AssetsReady> download_assets(const AssetPhaseInput& input);

}  // namespace zenvar

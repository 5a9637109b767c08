#include "game/assets.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <fmt/format.h>

#include "foundation/cancel.h"
#include "foundation/clients.h"
#include "foundation/digest.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "game/version_document.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

constexpr std::size_t kWorkers = 8;
constexpr std::size_t kReportEvery = 25;

bool is_object_hash(std::string_view hash) {
  return hash.size() == 40 &&
         std::ranges::all_of(hash, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// One object of an index: its hash (lower case) and the size the index gives it.
struct AssetObject {
  std::string hash;
  std::optional<std::uint64_t> size;
};

// The distinct objects of an index, by hash in lower case, in ascending order. Digests are
// compared in lower case, so capitals are folded as they are read: otherwise such an object could
// never verify, and two spellings of one hash would be fetched twice.
Result<std::vector<AssetObject>> index_objects(const nlohmann::json& index) {
  const nlohmann::json* objects = member(index, "objects");
  if (objects == nullptr || !objects->is_object()) return fail("Kaynak listesi eksik");
  std::vector<AssetObject> listed;
  listed.reserve(objects->size());
  for (const nlohmann::json& entry : *objects) {  // the member names do not matter
    const std::string* hash = text_member(entry, "hash");
    if (hash == nullptr) return std::unexpected(missing_field("hash"));
    listed.push_back(AssetObject{ascii_lower(*hash), size_member(entry)});
  }
  std::ranges::stable_sort(listed, {}, &AssetObject::hash);
  const auto duplicates = std::ranges::unique(listed, {}, &AssetObject::hash);
  listed.erase(duplicates.begin(), duplicates.end());
  if (!std::ranges::all_of(listed, is_object_hash, &AssetObject::hash)) return fail("Geçersiz kaynak özeti.");
  return listed;
}

// What the eight workers share; owned by the calling thread, which outlives them.
struct SharedWork {
  const std::vector<AssetObject>& objects;
  const std::filesystem::path& objects_dir;
  const std::atomic<bool>& cancel;
  const std::function<void(const std::string&)>& report;
  VerifiedFiles* verified;
  const LeadingFiles* leading;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> completed{0};
  std::mutex error_mutex;
  std::optional<Error> error;
  bool error_is_leading = false;
  // Set once a failure is in the slot, so the workers see it without taking the slot's lock.
  std::atomic<bool> has_error{false};

  std::size_t leading_count() const { return leading != nullptr ? leading->count : 0; }
  bool failed() const { return has_error.load(); }
  // A later failure replaces an earlier one.
  void store(Error failure, bool from_leading = false) {
    std::lock_guard lock(error_mutex);
    error = std::move(failure);
    error_is_leading = from_leading;
    has_error.store(true);
  }
};

Status download_object(HttpClient& client, const SharedWork& work, const AssetObject& object) {
  const std::string& hash = object.hash;
  const std::filesystem::path target = work.objects_dir / hash.substr(0, 2) / hash;
  // Most objects are in place: their address is only built for a download.
  if (work.verified != nullptr && !work.cancel.load() && work.verified->is_verified(target, hash)) return {};
  auto url = Url::parse(std::string(kAssetObjectHost) + "/" + hash.substr(0, 2) + "/" + hash);
  if (!url) return std::unexpected(url.error());
  return download_verified(client, *url, target, hash, DigestAlgorithm::Sha1,
                           SizeBound{.kind = FileKind::Archive, .size = object.size}, &work.cancel, work.verified,
                           work.report);
}

// One worker: takes the next untaken file (the leading ones first, then the objects) until none
// is left, a failure is stored or the launch is cancelled.
void download_asset_objects(WorkerClients& clients, SharedWork& work) {
  const std::size_t leading = work.leading_count();
  const std::size_t total = work.objects.size();
  while (!work.cancel.load() && !work.failed()) {
    const std::size_t taken = work.next.fetch_add(1);
    if (taken < leading) {
      if (auto done = work.leading->fetch(clients, taken); !done) {
        work.store(std::move(done.error()), true);
        return;
      }
      continue;
    }
    const std::size_t i = taken - leading;
    if (i >= total) return;
    if (auto done = download_object(clients.game_files, work, work.objects[i]); !done) {
      work.store(std::move(done.error()));
      return;
    }
    const std::size_t n = work.completed.fetch_add(1) + 1;
    if (n % kReportEvery == 0 || n == total) {
      work.report(fmt::format("Oyun kaynakları: {} / {}", n, total));
    }
  }
}

Result<WorkerClients> worker_clients(bool with_fabric) {
  auto game_files = game_files_http_client();
  if (!game_files) return std::unexpected(game_files.error());
  auto loader = loader_http_client();
  if (!loader) return std::unexpected(loader.error());
  WorkerClients clients{std::move(*game_files), std::move(*loader), std::nullopt};
  if (with_fabric) {
    auto fabric = game_http_client();
    if (!fabric) return std::unexpected(fabric.error());
    clients.fabric = std::move(*fabric);
  }
  return clients;
}

// Runs the workers, each on its own thread with its own clients, and waits for all of them. A
// thread that cannot be started counts as a failed worker: the error stops the others.
Status run_workers(SharedWork& work) {
  const bool with_fabric = work.leading != nullptr && work.leading->needs_fabric;
  std::vector<WorkerClients> clients;
  clients.reserve(kWorkers);
  for (std::size_t i = 0; i < kWorkers; ++i) {
    auto made = worker_clients(with_fabric);
    if (!made) return std::unexpected(made.error());
    clients.push_back(std::move(*made));
  }
  std::vector<std::thread> threads;
  threads.reserve(kWorkers);
  for (WorkerClients& client : clients) {
    try {
      threads.emplace_back(download_asset_objects, std::ref(client), std::ref(work));
    } catch (const std::system_error& error) {
      work.store(Error::from_error_code(error.code()));
      break;
    }
  }
  for (std::thread& thread : threads) thread.join();
  return {};
}

}  // namespace

Result<AssetsReady> download_assets(const AssetPhaseInput& input) {
  // An absent `assetIndex` reads like one without fields.
  const nlohmann::json* asset_index = member(input.version, "assetIndex");
  const std::string* id = text_member(asset_index, "id");
  if (id == nullptr) return std::unexpected(missing_field("id"));
  const std::filesystem::path assets_dir = input.game_dir / "assets";
  auto index_file = safe_join(assets_dir / "indexes", *id + ".json");
  if (!index_file) return std::unexpected(index_file.error());
  const std::string* url_text = text_member(asset_index, "url");
  if (url_text == nullptr) return std::unexpected(missing_field("url"));
  const std::string* sha1 = text_member(asset_index, "sha1");
  if (sha1 == nullptr) return std::unexpected(missing_field("sha1"));

  auto url = Url::parse(*url_text);
  if (!url) return std::unexpected(url.error());
  const SizeBound size{.kind = FileKind::Document, .size = size_member(asset_index)};
  if (auto fetched = download_verified(input.client, *url, *index_file, ascii_lower(*sha1), DigestAlgorithm::Sha1,
                                       size, &input.cancel, input.verified, input.report);
      !fetched) {
    return std::unexpected(fetched.error());
  }
  auto text = read_file(*index_file);
  if (!text) return std::unexpected(text.error());
  // Mojang's answer, read like the other services' answers (one parse, no token list: an index
  // lists thousands of objects).
  auto index = parse_service_json(*text);
  if (!index) return std::unexpected(index.error());
  auto objects = index_objects(*index);
  if (!objects) return std::unexpected(objects.error());

  const std::filesystem::path objects_dir = assets_dir / "objects";
  SharedWork work{*objects, objects_dir, input.cancel, input.report, input.verified, input.leading};
  if (auto ran = run_workers(work); !ran) return std::unexpected(ran.error());
  if (work.error && work.error_is_leading) return std::unexpected(std::move(*work.error));
  if (work.error) return fail("Kaynak indirilemedi", std::move(*work.error));

  input.store_hold.reset();
  if (input.cancel.load()) return std::unexpected(cancelled_error());
  return AssetsReady{assets_dir, *id, std::move(*index)};
}

}  // namespace zenvar

#pragma once

// Mojang's version manifest, kept in the data folder as `version-manifest.json` (the last fresh
// answer, byte for byte) beside `version-manifest-http.json` (that answer's cache validators),
// revalidated with a conditional request and served in two views: the whole catalog for the
// version browser, and the supported releases for the launcher's version list. Every path that
// can fetch falls back to the cached copy when the network fails.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "foundation/event_emitter.h"
#include "records/json/codec_fwd.h"
#include "records/services/version_manifest.h"

namespace zenvar {

inline constexpr std::string_view kVersionManifestUrl =
    "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json";
inline constexpr std::string_view kVersionManifestFile = "version-manifest.json";
inline constexpr std::string_view kManifestValidatorsFile = "version-manifest-http.json";
// The largest manifest body that is accepted.
inline constexpr std::size_t kMaxManifestBytes = 8'388'608;
inline constexpr std::string_view kCatalogEvent = "zenvarlauncher://catalog";
inline constexpr std::string_view kCatalogRefreshWarning =
    "Sürüm listesi yenilenemedi; kayıtlı önbellek gösteriliyor.";

// The cache validators of the stored answer: its ETag and Last-Modified headers, each none when
// the answer had no such header or its value was not plain visible ASCII (tabs allowed). Written
// compact as {"etag":…,"modified":…}, none as null. It is never read back as a record: the file
// is looked at key by key, so that one unusable value does not cost the other.
struct ManifestValidators {
  std::optional<std::string> etag;
  std::optional<std::string> modified;
};

// The payload of the catalog event: the catalog in manifest order, and the warning when the
// refresh request failed and the list comes from the cache.
struct CatalogUpdate {
  std::vector<CatalogVersion> versions;
  std::optional<std::string> warning;
};

// A cached manifest is valid when it is JSON whose whole `versions` reads as a catalog, the rule
// every stored answer passed; an empty, cut-off or otherwise broken one is no cache to go on from.

// One request for the manifest, conditional (the stored validators) only while the cached
// manifest is valid. A fresh answer whose `versions` reads as a catalog replaces both cache
// files, the manifest first; a not-modified answer to the conditional request changes nothing.
// An answer that is too large or no catalog fails as "Yanıt okunamadı (<address>)" with the
// reason as its cause; a failed request with the client's error, which names the address.
Status fetch_version_manifest(const std::filesystem::path& data_dir);

// The whole catalog from the cache, in manifest order; fetches only when the cache is not valid.
// When that fetch fails the error is the fetch's, under "Önbellekteki sürüm listesi okunamadı
// (<the read error, naming the file>) ve yenisi indirilemedi" or "Önbellekteki sürüm listesi
// (<path>) bozuk ve yenisi indirilemedi" when there was a cache; when it succeeds and the cache
// is still not valid, "Sürüm kataloğu okunamadı" with what is wrong with the file as its cause.
Result<std::vector<CatalogVersion>> read_version_catalog(const std::filesystem::path& data_dir);

// The supported releases from the cached copy only: none when the cache is missing or cannot be
// read, "Önbellekteki sürüm listesi (<path>) bozuk" with the JSON reader's error as its cause
// when it reads but is not valid.
Result<std::optional<std::vector<ManifestVersion>>> find_manifest_version(const std::filesystem::path& data_dir);

// The supported releases, refreshed from the network when possible, else from a valid cache.
// Without one: "Sürüm listesi indirilemedi, önbellek yok: <the fetch error>" when there is no
// cache file, the errors of read_version_catalog when there is one.
Result<std::vector<ManifestVersion>> load_version_manifest(const std::filesystem::path& data_dir);

// Release 1.13 or later by its id: "1.<n>…" with n ≥ 13, or any other "<n>…" with n ≥ 26,
// where n is an unsigned 32-bit decimal number with an optional leading "+".
bool is_supported_release(std::string_view id);

// The body of the background refresh, run synchronously on the calling thread: fetches, reads
// the catalog of the data folder that `resolve_data_dir` gives, and emits it as the catalog
// event (with the warning when the fetch failed); emits nothing when no catalog can be read.
void refresh_catalog_thread(EventEmitter& emitter);

// Runs a piece of work on a thread of its own; the work owns everything it uses.
using ThreadStarter = std::function<void(std::move_only_function<void()>)>;

// Starts the background refresh on a detached thread unless one is still running (then it does
// nothing, since the running one emits its own event). The thread shares ownership of the
// emitter, so the emitter lives as long as the thread needs it. True when a thread was started.
bool start_catalog_refresh(std::shared_ptr<EventEmitter> emitter);
// The same with the thread made by `start` (tests keep the work and run it themselves). The
// running mark is cleared when the work has run, or when it is dropped without running.
bool start_catalog_refresh(std::shared_ptr<EventEmitter> emitter, const ThreadStarter& start);

json::Value write_json(const ManifestValidators& value);
json::Value write_json(const CatalogUpdate& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CatalogUpdate>);

}  // namespace zenvar

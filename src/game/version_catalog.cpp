#include "game/version_catalog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>
#include <fmt/format.h>

#include "foundation/data_dir.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "foundation/url.h"
#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<ManifestValidators> : RecordOptions {
  static constexpr std::string_view name = "ManifestValidators";
  static constexpr auto fields = std::make_tuple(field("etag", &ManifestValidators::etag, Absent::Optional),
                                                 field("modified", &ManifestValidators::modified, Absent::Optional));
};

template <>
struct RecordTraits<CatalogUpdate> : RecordOptions {
  static constexpr std::string_view name = "CatalogUpdate";
  static constexpr auto fields = std::make_tuple(field("versions", &CatalogUpdate::versions),
                                                 field("warning", &CatalogUpdate::warning, Absent::Optional));
};

}  // namespace zenvar::json

namespace zenvar {

json::Value write_json(const ManifestValidators& value) { return json::write_record(value); }
json::Value write_json(const CatalogUpdate& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CatalogUpdate>) {
  return json::describe_record<CatalogUpdate>(describer);
}

namespace {

constexpr std::string_view kTooLarge = "Sürüm manifesti çok büyük.";
constexpr std::string_view kCatalogUnreadable = "Sürüm kataloğu okunamadı";
constexpr std::string_view kBadAnswer = "Yanıt okunamadı ({})";
constexpr std::string_view kNoCache = "Sürüm listesi indirilemedi, önbellek yok: {}";
constexpr std::string_view kCacheCorrupt = "Önbellekteki sürüm listesi ({}) bozuk";
constexpr std::string_view kNotFetchedCacheCorrupt = "Önbellekteki sürüm listesi ({}) bozuk ve yenisi indirilemedi";
constexpr std::string_view kNotFetchedCacheUnreadable = "Önbellekteki sürüm listesi okunamadı ({}) ve yenisi indirilemedi";

// True while a background refresh runs; at most one runs at a time.
std::atomic<bool> catalog_refresh_running{false};

bool is_cached_file(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

// The validators kept beside the manifest. Whatever cannot be used (no file, no JSON, a value
// that is absent or no string) counts as no validator, key by key and without an error.
ManifestValidators read_validators(const std::filesystem::path& file) {
  const auto text = read_file(file);
  if (!text) return {};
  const auto document = json::parse_value(*text);
  if (!document || !document->is_object()) return {};
  const auto text_of = [&](std::string_view key) -> std::optional<std::string> {
    const auto found = document->find(key);
    if (found == document->end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  return ManifestValidators{.etag = text_of("etag"), .modified = text_of("modified")};
}

// A header's value when it is plain text: visible ASCII characters and tabs only.
std::optional<std::string> plain_header(const HttpResponse& response, std::string_view name) {
  auto value = response.header(name);
  if (!value) return std::nullopt;
  const bool plain = std::ranges::all_of(*value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
  });
  if (!plain) return std::nullopt;
  return value;
}

// A client for one manifest request: the contact address in the user agent, short time-outs,
// and a redirect handed back as the answer rather than followed.
Result<HttpClient> catalog_client() {
  HttpClientConfig config;
  config.user_agent = std::string(kUserAgent) + " (" + std::string(kContactAddress) + ")";
  config.connect_timeout = std::chrono::seconds(10);
  config.total_timeout = std::chrono::seconds(30);
  config.follow_redirects = false;
  return HttpClient::create(std::move(config));
}

// The manifest's `versions` value, or null when the manifest is no object or has none.
const nlohmann::json& versions_of(const nlohmann::json& manifest) {
  static const nlohmann::json none;
  if (!manifest.is_object()) return none;
  const auto found = manifest.find("versions");
  return found == manifest.end() ? none : *found;
}

// The cached manifest as this run finds it. Only a valid one stands for the list: one that is
// JSON and whose whole `versions` reads as a catalog, by the rule every stored answer passed.
struct CachedManifest {
  enum class State { Absent, Unreadable, Corrupt, Valid };
  State state = State::Absent;
  // What is wrong with it, naming the file: the read error (the system's reason, or no such
  // file), or "Önbellekteki sürüm listesi (<path>) bozuk" with the JSON reader's error.
  std::optional<Error> problem;
  nlohmann::json manifest;              // when valid
  std::vector<CatalogVersion> catalog;  // when valid

  bool valid() const { return state == State::Valid; }
};

CachedManifest read_cached_manifest(const std::filesystem::path& data_dir) {
  const std::filesystem::path file = data_dir / kVersionManifestFile;
  auto text = read_file(file);
  if (!text) {
    struct stat info {};
    const bool absent = ::stat(file.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
    return {.state = absent ? CachedManifest::State::Absent : CachedManifest::State::Unreadable,
            .problem = std::move(text.error())};
  }
  const auto corrupt = [&](Error reason) {
    return CachedManifest{.state = CachedManifest::State::Corrupt,
                          .problem = Error(fmt::format(kCacheCorrupt, decode_lossy(file.native())), std::move(reason))};
  };
  auto manifest = json::parse_value(*text);
  if (!manifest) return corrupt(std::move(manifest.error()));
  auto catalog = read_catalog_versions(versions_of(*manifest));
  if (!catalog) return corrupt(std::move(catalog.error()));
  return {.state = CachedManifest::State::Valid, .manifest = std::move(*manifest), .catalog = std::move(*catalog)};
}

// The manifest's supported releases, in manifest order.
Result<std::vector<ManifestVersion>> supported_releases(const nlohmann::json& manifest) {
  auto versions = read_manifest_versions(versions_of(manifest));
  if (!versions) return std::unexpected(versions.error());
  std::erase_if(*versions, [](const ManifestVersion& version) {
    return version.type != "release" || !is_supported_release(version.id);
  });
  return versions;
}

// The failure of a fetch when no valid cache can stand in: the fetch's error as it is when
// there is no cache at all, else under a text that names the cached file and what is wrong
// with it, so that the player learns which file to look at.
Error without_a_valid_cache(const std::filesystem::path& data_dir, const CachedManifest& cached, Error fetch_error) {
  switch (cached.state) {
    case CachedManifest::State::Unreadable:
      return Error(fmt::format(kNotFetchedCacheUnreadable, cached.problem->text()), std::move(fetch_error));
    case CachedManifest::State::Corrupt:
      return Error(fmt::format(kNotFetchedCacheCorrupt, decode_lossy((data_dir / kVersionManifestFile).native())),
                   std::move(fetch_error));
    case CachedManifest::State::Absent:
    case CachedManifest::State::Valid:
      break;
  }
  return fetch_error;
}

// An unsigned 32-bit decimal number, an optional leading "+" allowed, of at least `minimum`.
bool is_number_at_least(std::string_view text, std::uint32_t minimum) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return false;
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() && number >= minimum;
}

// Clears the running mark when it ends, whatever happened before; moving hands that duty on.
class RefreshRunningGuard {
 public:
  RefreshRunningGuard() = default;
  RefreshRunningGuard(RefreshRunningGuard&& other) noexcept : armed_(std::exchange(other.armed_, false)) {}
  RefreshRunningGuard& operator=(RefreshRunningGuard&&) = delete;
  ~RefreshRunningGuard() {
    if (armed_) catalog_refresh_running.store(false, std::memory_order_release);
  }

 private:
  bool armed_ = true;
};

void start_detached(std::move_only_function<void()> work) { std::thread(std::move(work)).detach(); }

}  // namespace

Status fetch_version_manifest(const std::filesystem::path& data_dir) {
  const std::filesystem::path manifest_file = data_dir / kVersionManifestFile;
  const std::filesystem::path validators_file = data_dir / kManifestValidatorsFile;
  const ManifestValidators stored = read_validators(validators_file);

  auto client = catalog_client();
  if (!client) return std::unexpected(client.error());
  auto url = Url::parse(kVersionManifestUrl);
  if (!url) return std::unexpected(url.error());
  const std::string address = url->without_secrets();
  HttpRequest request{.url = std::move(*url)};
  // Validators describe the stored manifest; they are sent only while it is a valid list. For a
  // missing one they would only earn a bodiless answer, and for an empty, cut-off or otherwise
  // broken one "not modified" would keep the broken file for ever: the list is fetched whole.
  // "Not modified" answers only a request that named the copy it compares with: to any other it
  // says nothing about the cached file, and its empty body is no list.
  bool conditional = false;
  if (read_cached_manifest(data_dir).valid()) {
    if (stored.etag) request.headers.emplace_back("If-None-Match", *stored.etag);
    if (stored.modified) request.headers.emplace_back("If-Modified-Since", *stored.modified);
    conditional = stored.etag || stored.modified;
  }

  // One byte beyond the limit is enough to tell an oversized body.
  auto answer = client->fetch(request, kMaxManifestBytes + 1);
  if (!answer) return std::unexpected(answer.error());
  if (answer->response.status == 304 && conditional && is_cached_file(manifest_file)) return {};

  const ManifestValidators fresh{.etag = plain_header(answer->response, "etag"),
                                 .modified = plain_header(answer->response, "last-modified")};
  // An answer that is no list names where it came from.
  const auto bad_answer = [&](Error reason) { return fail(fmt::format(kBadAnswer, address), std::move(reason)); };
  if (answer->bytes.size() > kMaxManifestBytes) return bad_answer(Error(std::string(kTooLarge)));
  // Only a manifest whose whole catalog reads may replace the cached one.
  const auto manifest = json::parse_value(answer->bytes);
  if (!manifest) return bad_answer(manifest.error());
  if (auto versions = read_catalog_versions(versions_of(*manifest)); !versions) return bad_answer(versions.error());

  if (auto created = create_folders(data_dir); !created) return created;
  if (auto written = write_atomic(manifest_file, answer->bytes); !written) return written;
  return write_atomic(validators_file, json::write_text(fresh, json::Form::Compact));
}

Result<std::vector<CatalogVersion>> read_version_catalog(const std::filesystem::path& data_dir) {
  CachedManifest cached = read_cached_manifest(data_dir);
  if (cached.valid()) return std::move(cached.catalog);
  if (auto fetched = fetch_version_manifest(data_dir); !fetched) {
    return std::unexpected(without_a_valid_cache(data_dir, cached, std::move(fetched.error())));
  }
  cached = read_cached_manifest(data_dir);
  if (!cached.valid()) return fail(std::string(kCatalogUnreadable), std::move(*cached.problem));
  return std::move(cached.catalog);
}

Result<std::optional<std::vector<ManifestVersion>>> find_manifest_version(const std::filesystem::path& data_dir) {
  const CachedManifest cached = read_cached_manifest(data_dir);
  if (cached.state == CachedManifest::State::Corrupt) return std::unexpected(*cached.problem);
  if (!cached.valid()) return std::optional<std::vector<ManifestVersion>>();
  auto releases = supported_releases(cached.manifest);
  if (!releases) return std::unexpected(releases.error());
  return std::optional(std::move(*releases));
}

Result<std::vector<ManifestVersion>> load_version_manifest(const std::filesystem::path& data_dir) {
  if (auto created = create_folders(data_dir); !created) return std::unexpected(created.error());
  const Status fetched = fetch_version_manifest(data_dir);
  const CachedManifest cached = read_cached_manifest(data_dir);
  // The cached list stands in for a fresh one that could not be had, without a warning here.
  if (cached.valid()) return supported_releases(cached.manifest);
  if (!fetched) {
    if (cached.state == CachedManifest::State::Absent) {
      return fail(fmt::format(kNoCache, fetched.error().text()));
    }
    return std::unexpected(without_a_valid_cache(data_dir, cached, fetched.error()));
  }
  // Fetched, and still nothing valid to read: what the file is says why.
  if (cached.state == CachedManifest::State::Absent) return fail(fmt::format(kNoCache, cached.problem->text()));
  return fail(std::string(kCatalogUnreadable), *cached.problem);
}

bool is_supported_release(std::string_view id) {
  if (id.starts_with("1.")) {
    const std::string_view minor = id.substr(2);
    return is_number_at_least(minor.substr(0, minor.find('.')), 13);
  }
  return is_number_at_least(id.substr(0, id.find('.')), 26);
}

void refresh_catalog_thread(EventEmitter& emitter) {
  const std::filesystem::path data_dir = resolve_data_dir();
  const bool fetch_failed = !fetch_version_manifest(data_dir);
  auto versions = read_version_catalog(data_dir);
  if (!versions) return;
  CatalogUpdate update{.versions = std::move(*versions)};
  if (fetch_failed) update.warning = std::string(kCatalogRefreshWarning);
  emitter.emit(kCatalogEvent, json::write_text(update, json::Form::Compact));
}

bool start_catalog_refresh(std::shared_ptr<EventEmitter> emitter) {
  return start_catalog_refresh(std::move(emitter), start_detached);
}

bool start_catalog_refresh(std::shared_ptr<EventEmitter> emitter, const ThreadStarter& start) {
  if (catalog_refresh_running.exchange(true)) return false;
  // The guard travels with the work: it clears the mark after the refresh, or when the work is
  // dropped unrun (a thread that could not be made), so a failure never blocks later refreshes.
  auto work = [guard = RefreshRunningGuard(), emitter = std::move(emitter)]() mutable {
    const RefreshRunningGuard running = std::move(guard);
    refresh_catalog_thread(*emitter);
  };
  try {
    start(std::move(work));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace zenvar

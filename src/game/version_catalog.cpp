#include "game/version_catalog.h"

#include <algorithm>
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

Result<nlohmann::json> read_cached_manifest(const std::filesystem::path& data_dir) {
  auto text = read_file(data_dir / kVersionManifestFile);
  if (!text) return std::unexpected(text.error());
  return json::parse_value(*text);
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
  HttpRequest request{.url = std::move(*url)};
  // Validators describe the stored manifest; without it they would only earn a bodiless answer.
  if (is_cached_file(manifest_file)) {
    if (stored.etag) request.headers.emplace_back("If-None-Match", *stored.etag);
    if (stored.modified) request.headers.emplace_back("If-Modified-Since", *stored.modified);
  }

  // One byte beyond the limit is enough to tell an oversized body.
  auto answer = client->fetch(request, kMaxManifestBytes + 1);
  if (!answer) return std::unexpected(answer.error());
  if (answer->response.status == 304 && is_cached_file(manifest_file)) return {};

  const ManifestValidators fresh{.etag = plain_header(answer->response, "etag"),
                                 .modified = plain_header(answer->response, "last-modified")};
  if (answer->bytes.size() > kMaxManifestBytes) return fail(std::string(kTooLarge));
  // Only a manifest whose whole catalog reads may replace the cached one.
  const auto manifest = json::parse_value(answer->bytes);
  if (!manifest) return std::unexpected(manifest.error());
  if (auto versions = read_catalog_versions(versions_of(*manifest)); !versions) {
    return std::unexpected(versions.error());
  }

  if (auto created = create_folders(data_dir); !created) return created;
  if (auto written = write_atomic(manifest_file, answer->bytes); !written) return written;
  return write_atomic(validators_file, json::write_text(fresh, json::Form::Compact));
}

Result<std::vector<CatalogVersion>> read_version_catalog(const std::filesystem::path& data_dir) {
  auto manifest = read_cached_manifest(data_dir);
  if (!manifest) {
    if (auto fetched = fetch_version_manifest(data_dir); !fetched) return std::unexpected(fetched.error());
    manifest = read_cached_manifest(data_dir);
    if (!manifest) return fail(std::string(kCatalogUnreadable), manifest.error());
  }
  return read_catalog_versions(versions_of(*manifest));
}

Result<std::optional<std::vector<ManifestVersion>>> find_manifest_version(const std::filesystem::path& data_dir) {
  const auto text = read_file(data_dir / kVersionManifestFile);
  if (!text) return std::optional<std::vector<ManifestVersion>>();
  const auto manifest = json::parse_value(*text);
  if (!manifest) return std::unexpected(manifest.error());
  auto versions = read_manifest_versions(versions_of(*manifest));
  if (!versions) return std::unexpected(versions.error());
  std::erase_if(*versions, [](const ManifestVersion& version) {
    return version.type != "release" || !is_supported_release(version.id);
  });
  return std::optional(std::move(*versions));
}

Result<std::vector<ManifestVersion>> load_version_manifest(const std::filesystem::path& data_dir) {
  if (auto created = create_folders(data_dir); !created) return std::unexpected(created.error());
  const Status fetched = fetch_version_manifest(data_dir);
  auto found = find_manifest_version(data_dir);
  if (!found) return std::unexpected(found.error());
  if (!*found) return fail(fmt::format("Sürüm listesi indirilemedi, önbellek yok: {}", fetched ? std::string() : fetched.error().text()));
  return std::move(**found);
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

#include "loaders/fabric_profile.h"

#include <fmt/format.h>

#include "foundation/cancel.h"
#include "foundation/clients.h"
#include "foundation/downloads.h"
#include "foundation/files.h"
#include "foundation/service_hosts.h"
#include "foundation/text.h"
#include "game/version_document.h"
#include "game/version_ids.h"
#include "loaders/fabric_merge.h"
#include "loaders/loader_json.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

constexpr std::size_t kFabricDigestCap = 512;

// Gives the served profile's libraries that come without a digest the one the cache holds for
// the same name and address, so that a profile prepared once needs no digest lookup again.
void take_cached_digests(nlohmann::json& served, const std::filesystem::path& cache) {
  auto cached = read_json_file(cache);
  const nlohmann::json* cached_libraries = cached ? member(*cached, "libraries") : nullptr;
  nlohmann::json* libraries = served.is_object() && served.contains("libraries") ? &served["libraries"] : nullptr;
  if (cached_libraries == nullptr || !cached_libraries->is_array() || libraries == nullptr || !libraries->is_array()) {
    return;
  }
  for (nlohmann::json& library : *libraries) {
    const nlohmann::json* name = member(library, "name");
    const nlohmann::json* url = member(library, "url");
    if (name == nullptr || url == nullptr || library.contains("sha1")) continue;
    for (const nlohmann::json& known : *cached_libraries) {
      const nlohmann::json* known_sha1 = member(known, "sha1");
      const nlohmann::json* known_name = member(known, "name");
      const nlohmann::json* known_url = member(known, "url");
      if (known_sha1 != nullptr && known_name != nullptr && *known_name == *name && known_url != nullptr &&
          *known_url == *url) {
        library["sha1"] = *known_sha1;
        break;
      }
    }
  }
}

// The profile as served, or the cached copy when the service cannot give it.
Result<nlohmann::json> loader_profile_or_cache(const LoaderService& service, HttpClient& client,
                                               const std::string& address, const std::filesystem::path& cache) {
  auto downloaded = fetch_fabric_json(service.hosts, client, address);
  if (downloaded) {
    take_cached_digests(*downloaded, cache);
    return downloaded;
  }
  // The text says that no cache stands in; why the profile could not be had is the fetch's
  // failure, whole.
  if (auto text = read_file(cache); text) return json::parse_value(*text);
  return fail("Fabric profili alınamadı ve önbellek yok", std::move(downloaded.error()));
}

// The SHA-1 that a library's ".sha1" companion on the service's hosts gives, lower case. Every
// refusal names the digest file and its address.
Result<std::string> fetch_fabric_digest(const LoaderService& service, HttpClient& client,
                                        const std::string& artifact_url) {
  const std::string address = artifact_url + ".sha1";
  const auto parsed = Url::parse(address);
  // Only an address that parses is shown, and then without what could be a secret.
  const std::string shown = parsed ? parsed->without_secrets() : std::string();
  const std::string file_name = decode_lossy(percent_decode(shown.substr(shown.rfind('/') + 1)));
  const auto refuse = [&](Error reason) -> std::unexpected<Error> {
    if (shown.empty()) return std::unexpected(std::move(reason));
    return std::unexpected(download_failure(file_name, shown, std::move(reason)));
  };
  if (!is_allowed_url(service.hosts, address)) return refuse(Error("Fabric özet adresi reddedildi."));
  auto bytes = fetch_capped(
      client, {.address = address, .cap = kFabricDigestCap, .success_only = true, .file_name = file_name});
  if (!bytes) return std::unexpected(bytes.error());
  auto text = checked_utf8(std::move(*bytes));
  if (!text) return refuse(text.error());
  const std::string_view digest = trim_unicode_whitespace(*text);
  if (!is_sha1_hex(digest)) return refuse(Error("Fabric SHA-1 özeti geçersiz."));
  return ascii_lower(digest);
}

// Gives every marked library of the merged document its digest, and copies each digest to the
// first entry of the loader profile with the same name, so that the cache needs no lookup again.
Status complete_digests(const LoaderService& service, HttpClient& client, nlohmann::json& merged,
                        nlohmann::json& loader_profile, const std::atomic<bool>& cancel) {
  for (nlohmann::json& library : merged["libraries"]) {
    if (cancel.load()) return std::unexpected(cancelled_error());
    const nlohmann::json* marker = member(library, "zenvarlauncher_fabric");
    if (marker == nullptr || *marker != true) continue;
    nlohmann::json& artifact = library["downloads"]["artifact"];
    if (artifact["sha1"].is_null()) {
      auto digest = fetch_fabric_digest(service, client, artifact["url"].get<std::string>());
      if (!digest) return std::unexpected(digest.error());
      artifact["sha1"] = std::move(*digest);
    }
    for (nlohmann::json& entry : loader_profile["libraries"]) {
      if (member(entry, "name") != nullptr && entry["name"] == library["name"]) {
        entry["sha1"] = artifact["sha1"];
        break;
      }
    }
  }
  return {};
}

}  // namespace

Result<std::filesystem::path> fabric_profile_path(const std::filesystem::path& data_dir, const LoaderService& service,
                                                  std::string_view loader_version, std::string_view game) {
  if (auto checked = check_loader_id(game); !checked) return std::unexpected(checked.error());
  if (auto checked = check_loader_id(loader_version); !checked) return std::unexpected(checked.error());
  const std::string id = fmt::format("{}-{}-{}", service.loader_artifact, loader_version, game);
  if (auto checked = check_loader_id(id); !checked) return std::unexpected(checked.error());
  return safe_join(data_dir / "minecraft" / service.folder, id + ".json");
}

Result<FabricProfile> fetch_fabric_profile(const LoaderService& service, const std::filesystem::path& data_dir,
                                            const Profile& profile, const nlohmann::json& vanilla,
                                            const std::atomic<bool>& cancel) {
  auto client = fabric_http_client(service.hosts);
  if (!client) return std::unexpected(client.error());
  std::string loader_version;
  if (profile.loader_version) {
    loader_version = *profile.loader_version;
  } else {
    auto picked = pick_stable_loader(service, profile.version, std::nullopt);
    if (!picked) return std::unexpected(picked.error());
    loader_version = std::move(*picked);
  }
  const std::string& game = profile.version;
  auto cache = fabric_profile_path(data_dir, service, loader_version, game);
  if (!cache) return std::unexpected(cache.error());

  const std::string address =
      fmt::format("{}/versions/loader/{}/{}/profile/json", service.meta_base, game, loader_version);
  auto loader_profile = loader_profile_or_cache(service, *client, address, *cache);
  if (!loader_profile) return std::unexpected(loader_profile.error());
  const std::string expected_id = fmt::format("{}-{}-{}", service.loader_artifact, loader_version, game);
  const std::string* id = text_member(*loader_profile, "id");
  const std::string* inherits = text_member(*loader_profile, "inheritsFrom");
  if (id == nullptr || *id != expected_id || inherits == nullptr || *inherits != game) {
    return fail("Fabric profil kimliği eşleşmiyor.");
  }

  auto merged = merge_fabric_profile(service, vanilla, *loader_profile, game);
  if (!merged) return std::unexpected(merged.error());
  if (auto completed = complete_digests(service, *client, *merged, *loader_profile, cancel); !completed) {
    return std::unexpected(completed.error());
  }
  if (auto written = write_atomic(*cache, compact_json(*loader_profile)); !written) {
    return std::unexpected(written.error());
  }
  return FabricProfile{std::move(*merged), std::move(loader_version)};
}

}  // namespace zenvar

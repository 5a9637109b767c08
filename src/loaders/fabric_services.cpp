/*
 * Describes the two meta services as data and finds the loader versions that fit a game version.
 * The same functions serve both, with the LoaderService argument supplying hosts, base address and
 * names. pick_stable_loader relies on list_fabric_loaders, which downloads through
 * fetch_fabric_json and turns the answer into a list with a default. Nothing is kept between
 * calls, so each choice of a version asks the service again.
 */
#include "loaders/fabric_services.h"

#include <unordered_set>

#include <fmt/format.h>

#include "foundation/clients.h"
#include "foundation/service_hosts.h"
#include "game/version_ids.h"
#include "loaders/loader_json.h"
#include "records/json/document.h"

namespace zenvar {

// The static is built on the first call and lives until the program ends, so callers may hold on
// to the reference.
const LoaderService& fabric_service() {
  static const LoaderService service{
      "Fabric",
      "https://" + std::string(hosts::kFabricMeta) + "/v2",
      fabric_hosts(),
      {"net.fabricmc.loader.impl.launch.knot.KnotClient", "net.fabricmc.loader.launch.knot.KnotClient"},
      "fabric-loader",
      "fabric"};
  return service;
}

const LoaderService& quilt_service() {
  static const LoaderService service{"Quilt",
                                     "https://" + std::string(hosts::kQuiltMeta) + "/v3",
                                     quilt_hosts(),
                                     {"org.quiltmc.loader.impl.launch.knot.KnotClient"},
                                     "quilt-loader",
                                     "quilt"};
  return service;
}

Result<nlohmann::json> fetch_fabric_json(std::span<const std::string> hosts, HttpClient& client,
                                         std::string_view address) {
  // The address is checked before the request, so a refused one causes no traffic.
  if (!is_allowed_url(hosts, address)) return fail("Fabric adresi izin verilen alan adlarının dışında.");
  auto bytes = fetch_capped(client, {.address = address,
                                     .cap = kFabricAnswerCap,
                                     .too_big = "Fabric yanıtı çok büyük.",
                                     .success_only = true});
  if (!bytes) return std::unexpected(bytes.error());
  return json::parse_value(*bytes);
}

Result<LoaderList> list_fabric_loaders(const LoaderService& service, std::string_view game) {
  if (auto checked = check_loader_id(game); !checked) return std::unexpected(checked.error());
  auto client = fabric_http_client(service.hosts);
  if (!client) return std::unexpected(client.error());
  auto answer = fetch_fabric_json(service.hosts, *client, service.meta_base + "/versions/loader/" + std::string(game));
  if (!answer) return std::unexpected(answer.error());
  if (!answer->is_array()) return fail("Fabric loader listesi geçersiz");

  const bool quilt = service.name == quilt_service().name;
  LoaderList list;
  std::unordered_set<std::string> seen;
  for (const nlohmann::json& element : *answer) {
    const nlohmann::json* loader = element.is_object() && element.contains("loader") ? &element["loader"] : nullptr;
    // An element without a loader object is handed on as JSON null, which leaves the verdict to
    // read_loader_version. One version that fails ends the whole listing.
    auto version = read_loader_version(loader != nullptr ? *loader : nlohmann::json());
    if (!version) return std::unexpected(version.error());
    if (auto checked = check_loader_id(version->version); !checked) return std::unexpected(checked.error());
    // For Quilt the hyphen alone decides, whatever was read before: "0.20.0-beta.1" is not stable,
    // "0.19.2" is.
    if (quilt) version->stable = version->version.find('-') == std::string::npos;
    if (!seen.insert(version->version).second) continue;
    list.versions.push_back(std::move(*version));
  }
  // Sorting has to come before the default is chosen, because the first stable version in list
  // order wins.
  if (quilt) sort_newest_first(list.versions);
  list.default_version = first_stable_version(list.versions);
  return list;
}

Result<std::string> pick_stable_loader(const LoaderService& service, std::string_view game,
                                       const std::optional<std::string>& preferred) {
  if (preferred) {
    // A malformed preference is refused before any request is made.
    if (auto checked = check_loader_id(*preferred); !checked) return std::unexpected(checked.error());
  }
  auto list = list_fabric_loaders(service, game);
  if (!list) return std::unexpected(list.error());
  if (preferred) {
    // A preferred version only has to be listed, it need not be stable; the default plays no part
    // when a preference is given.
    if (std::ranges::find(list->versions, *preferred, &LoaderVersion::version) == list->versions.end()) {
      return fail(fmt::format("{} loader bu Minecraft sürümüyle uyumlu değil.", service.name));
    }
    return *preferred;
  }
  if (!list->default_version) {
    return fail(fmt::format("Bu Minecraft sürümü için kararlı {} loader bulunamadı.", service.name));
  }
  return std::move(*list->default_version);
}

}  // namespace zenvar

/*
 * Decides which addresses may be contacted for each service, and builds redirect policies from the
 * same decisions. The service checks parse the address through one shared HTTPS test and then
 * compare the host exactly with the permitted ones; they differ in whether a query or fragment is
 * accepted. The service policies wrap such a check together with a limit on preceding addresses,
 * while the general one asks only for HTTPS and has a higher limit.
 */
#include "foundation/service_hosts.h"

#include <algorithm>
#include <array>

namespace zenvar {
namespace {

constexpr std::size_t kMaxPrecedingAddresses = 4;
constexpr std::array<std::string_view, 6> kLoaderHosts{hosts::kMojangPistonData, hosts::kMojangPistonMeta,
                                                       hosts::kMojangLibraries,  hosts::kNeoForgeMaven,
                                                       hosts::kForgeMaven,       hosts::kForgeFiles};

// An absolute HTTPS address without user, password or explicit port.
std::optional<Url> plain_https(std::string_view address) {
  auto url = Url::parse(address);
  if (!url || url->scheme() != "https" || url->has_credentials() || url->port()) return std::nullopt;
  return std::move(*url);
}

template <class Hosts>
bool contains(const Hosts& hosts, std::string_view host) {
  // Whole-string comparison: a subdomain of a listed host does not match.
  return std::ranges::find(hosts, host) != std::ranges::end(hosts);
}

// A rule that follows while few enough addresses precede the target and the target passes.
template <class Accepts>
RedirectPolicy counted_policy(std::string refusal, Accepts accepts) {
  // The refusal text and the check are moved into the closure, so the policy can outlive the call
  // that built it.
  return [refusal = std::move(refusal), accepts = std::move(accepts)](const Url& next,
                                                                      std::span<const Url> visited) -> Status {
    // With four addresses already visited the redirect may still be followed; with five it is
    // refused whatever its target.
    if (visited.size() > kMaxPrecedingAddresses || !accepts(next.text())) return fail(refusal);
    return {};
  };
}

}  // namespace

std::vector<std::string> fabric_hosts() {
  return {std::string(hosts::kFabricMeta), std::string(hosts::kFabricMaven)};
}

std::vector<std::string> quilt_hosts() {
  // Fabric's Maven host belongs here too, so a Quilt address list also admits files served from
  // there.
  return {std::string(hosts::kQuiltMeta), std::string(hosts::kQuiltMaven), std::string(hosts::kFabricMaven)};
}

bool is_modrinth_url(std::string_view address, bool cdn_only) {
  const auto url = plain_https(address);
  if (!url || url->fragment()) return false;
  // The strict form accepts the CDN alone and refuses a query; the wider form below also accepts
  // the API host and permits queries.
  if (cdn_only) return url->host() == hosts::kModrinthCdn && !url->query();
  return url->host() == hosts::kModrinthCdn || url->host() == hosts::kModrinthApi;
}

bool is_loader_host(std::string_view address) {
  // Queries and fragments are not examined here, unlike in is_allowed_url.
  const auto url = plain_https(address);
  return url && contains(kLoaderHosts, url->host());
}

bool is_allowed_url(std::span<const std::string> hosts, std::string_view address) {
  const auto url = plain_https(address);
  return url && !url->query() && !url->fragment() && contains(hosts, url->host());
}

bool is_fabric_host(std::string_view address) {
  // The two lists are tried in turn, so an address passes if either service's hosts include it.
  return is_allowed_url(fabric_hosts(), address) || is_allowed_url(quilt_hosts(), address);
}

bool is_allowed_optifine_mirror(std::string_view address) {
  const auto url = plain_https(address);
  return url && url->host() == hosts::kOptiFineMirror;
}

RedirectPolicy modrinth_redirect_policy(bool cdn_only) {
  return counted_policy("Modrinth yönlendirmesi reddedildi",
                        [cdn_only](std::string_view target) { return is_modrinth_url(target, cdn_only); });
}

RedirectPolicy loader_redirect_policy() {
  return counted_policy("Yükleyici yönlendirmesi izin verilen alan adlarının dışında.", is_loader_host);
}

RedirectPolicy optifine_redirect_policy() {
  return counted_policy("OptiFine yönlendirmesi reddedildi", is_allowed_optifine_mirror);
}

RedirectPolicy fabric_redirect_policy(std::vector<std::string> hosts) {
  // The closure owns its host list, since is_allowed_url receives only a span over it.
  return counted_policy("Fabric yönlendirmesi izin verilen alan adlarının dışında.",
                        [hosts = std::move(hosts)](std::string_view target) { return is_allowed_url(hosts, target); });
}

RedirectPolicy fabric_any_redirect_policy() {
  return counted_policy("Fabric yönlendirmesi izin verilen alan adlarının dışında.",
                        is_fabric_host);
}

RedirectPolicy any_https_redirect_policy() {
  return [](const Url& next, std::span<const Url> visited) -> Status {
    // Ten visited addresses still pass and the eleventh stops the chain. The count is tested
    // first, so a long chain gets this message even when its target is not HTTPS.
    if (visited.size() > 10) return fail("En fazla 10 yönlendirme izlenir");
    if (next.scheme() != "https") return fail("Yalnızca HTTPS adreslerine yönlendirilir");
    return {};
  };
}

}  // namespace zenvar

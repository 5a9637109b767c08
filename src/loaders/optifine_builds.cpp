/*
 * Fetches the mirror's build list for a Minecraft version, turns it into an ordered LoaderList and
 * picks a build from it. pick_optifine_build calls list_optifine_builds each time, so even a
 * requested build costs a network request and is accepted only when the current answer holds it.
 * The client factory also serves the installer download, which asks for no automatic redirects
 * because it inspects each one itself.
 */
#include "loaders/optifine_builds.h"

#include <fmt/format.h>

#include "foundation/service_hosts.h"
#include "game/list_rules.h"
#include "game/version_ids.h"
#include "loaders/loader_json.h"
#include "records/installation_records.h"

namespace zenvar {
namespace {

constexpr std::size_t kBuildListCap = 2 * 1024 * 1024;

}  // namespace

Result<HttpClient> optifine_mirror_client(bool follow_redirects) {
  HttpClientConfig config;
  config.user_agent = std::string(kUserAgent);
  config.connect_timeout = std::chrono::seconds(20);
  config.stall = transfer_stall();
  config.follow_redirects = follow_redirects;
  if (follow_redirects) config.redirect_policy = optifine_redirect_policy();
  return HttpClient::create(std::move(config));
}

Result<LoaderList> list_optifine_builds(std::string_view minecraft) {
  // The id becomes a path segment of the address, so it is checked before the address is built.
  if (auto checked = check_loader_id(minecraft); !checked) return std::unexpected(checked.error());
  auto client = optifine_mirror_client(true);
  if (!client) return std::unexpected(client.error());
  const std::string address = fmt::format("https://{}/optifine/{}", hosts::kOptiFineMirror, minecraft);
  auto bytes = fetch_capped(*client, {.address = address, .cap = kBuildListCap, .too_big = "OptiFine listesi çok büyük."});
  if (!bytes) return std::unexpected(bytes.error());
  auto entries = parse_patch_entries(*bytes);
  if (!entries) return std::unexpected(entries.error());

  LoaderList list;
  list.versions = collect_optifine_builds(std::move(*entries));
  std::ranges::stable_sort(list.versions, [](const LoaderVersion& a, const LoaderVersion& b) {
    if (a.stable != b.stable) return a.stable;
    return a.version > b.version;
  });
  // unique compares neighbours only, so it relies on the sort above, which puts equal ids of the
  // same stability side by side.
  const auto duplicates = std::ranges::unique(list.versions, {}, &LoaderVersion::version);
  list.versions.erase(duplicates.begin(), duplicates.end());
  // Taken after the sort, so the default is the stable build with the greatest id in byte order.
  list.default_version = first_stable_version(list.versions);
  return list;
}

Result<std::string> pick_optifine_build(std::string_view minecraft, const std::optional<std::string>& requested) {
  auto list = list_optifine_builds(minecraft);
  if (!list) return std::unexpected(list.error());
  if (requested) {
    if (std::ranges::find(list->versions, *requested, &LoaderVersion::version) == list->versions.end()) {
      return fail("OptiFine sürümü bu Minecraft sürümüyle uyumlu değil.");
    }
    return *requested;
  }
  // A list holding only previews ends here: a preview is used when requested by id, not as a
  // fallback.
  if (!list->default_version) return fail("Bu Minecraft sürümü için kararlı OptiFine bulunamadı.");
  return std::move(*list->default_version);
}

}  // namespace zenvar

/*
 * Finds which Forge or NeoForge versions fit a Minecraft version and settles on one to install.
 * The two loaders publish different lists, a JSON array and Maven metadata, which are reduced to
 * the same entries and then sorted, freed of duplicates and given a default. Choosing a version
 * fetches that list anew, so a requested version is accepted only if it is published for this game
 * version. Texts are downloaded through one function that checks the host first and limits the
 * size.
 */
#include "loaders/forge_versions.h"

#include <charconv>

#include <fmt/format.h>

#include "foundation/clients.h"
#include "foundation/service_hosts.h"
#include "foundation/text.h"
#include "game/version_document.h"
#include "game/version_ids.h"
#include "loaders/loader_json.h"
#include "loaders/loader_names.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

// Size limits for the downloads: 4 MiB for either loader's version list, 1 MiB for the Forge
// promotions.
constexpr std::size_t kVersionListCap = 4 * 1024 * 1024;
constexpr std::size_t kPromotionsCap = 1024 * 1024;

std::string https_address(std::string_view host, std::string_view path) {
  return fmt::format("https://{}{}", host, path);
}

// The dotted numbers of a version's base (up to its first "-"), or none when a piece is not one.
std::optional<std::vector<std::uint64_t>> dotted_numbers(std::string_view base) {
  std::vector<std::uint64_t> numbers;
  for (std::string_view piece : split_text(base, '.')) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    // Parsing must use up the whole piece, so "1a" fails, as do an empty piece such as in "1..2"
    // and a number too large for 64 bits.
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    numbers.push_back(number);
  }
  return numbers;
}

Result<std::vector<LoaderVersion>> neoforge_entries(HttpClient& client, std::string_view minecraft) {
  auto text = fetch_loader_text(
      client, https_address(hosts::kNeoForgeMaven, "/api/maven/versions/releases/net/neoforged/neoforge"),
      kVersionListCap);
  if (!text) return std::unexpected(text.error());
  auto document = json::parse_value(*text);
  if (!document) return std::unexpected(document.error());
  const nlohmann::json* versions = member(*document, "versions");
  if (versions == nullptr || !versions->is_array()) return fail("NeoForge sürüm listesi geçersiz");
  std::vector<LoaderVersion> entries;
  for (const nlohmann::json& version : *versions) {
    // Elements that are not strings are passed over, so one odd element does not cost the whole
    // list.
    if (!version.is_string()) continue;
    const std::string& text_version = version.get_ref<const std::string&>();
    // A version that maps to no game version gives an empty optional, which equals no text and is
    // therefore left out. The flag beside the version is true when it has no "-", so "21.1.5-beta"
    // is not stable.
    if (neoforge_game_version(text_version) == minecraft) {
      entries.push_back({text_version, text_version.find('-') == std::string::npos});
    }
  }
  return entries;
}

// The promoted Forge version of a Minecraft version, or none; every failure counts as none.
std::optional<std::string> forge_promoted_version(HttpClient& client, std::string_view minecraft) {
  // The promotion only improves the default choice, so the list of versions stays usable when this
  // download or its parsing fails.
  auto text = fetch_loader_text(
      client, https_address(hosts::kForgeFiles, "/net/minecraftforge/forge/promotions_slim.json"), kPromotionsCap);
  if (!text) return std::nullopt;
  auto document = json::parse_value(*text);
  if (!document) return std::nullopt;
  const nlohmann::json* promos = member(*document, "promos");
  if (promos == nullptr) return std::nullopt;
  // The order is the preference: for 1.20.1 the key "1.20.1-recommended" is tried first and
  // "1.20.1-latest" only if that has no text.
  for (const std::string_view kind : {"recommended", "latest"}) {
    if (const std::string* promoted = text_member(promos, fmt::format("{}-{}", minecraft, kind))) return *promoted;
  }
  return std::nullopt;
}

}  // namespace

Result<std::string> fetch_loader_text(HttpClient& client, std::string_view address, std::size_t cap) {
  // Checked before any request is made, so an address on another host is not contacted at all.
  if (!is_loader_host(address)) return fail("Yükleyici adresi izin verilen alan adlarının dışında.");
  auto bytes = fetch_capped(client, {.address = address, .cap = cap, .too_big = "Yükleyici yanıtı çok büyük."});
  if (!bytes) return std::unexpected(bytes.error());
  return checked_utf8(std::move(*bytes));
}

std::optional<std::string> neoforge_game_version(std::string_view candidate) {
  if (!is_loader_id(candidate)) return std::nullopt;
  // Only the part before the first "-" is read as numbers, so a suffix like "-beta" does not
  // affect the game version.
  const auto numbers = dotted_numbers(candidate.substr(0, candidate.find('-')));
  if (!numbers) return std::nullopt;
  const std::vector<std::uint64_t>& n = *numbers;
  // Three numbers carry the game version without its leading "1.": 20.4.237 belongs to 1.20.4, and
  // 21.0.10 to 1.21, as a zero is left out.
  if (n.size() == 3 && n[0] >= 20 && n[0] <= 25) {
    return n[1] == 0 ? fmt::format("1.{}", n[0]) : fmt::format("1.{}.{}", n[0], n[1]);
  }
  if (n.size() == 4 && n[0] >= 26) {
    return n[2] == 0 ? fmt::format("{}.{}", n[0], n[1]) : fmt::format("{}.{}.{}", n[0], n[1], n[2]);
  }
  return std::nullopt;
}

std::vector<std::string> forge_metadata_versions(std::string_view metadata, std::string_view minecraft) {
  constexpr std::string_view kOpen = "<version>";
  constexpr std::string_view kClose = "</version>";
  // The dash belongs to the prefix, so that asking for "1.20" does not pick up "1.20.1-47.2.0".
  const std::string prefix = fmt::format("{}-", minecraft);
  std::vector<std::string> versions;
  for (std::size_t open = metadata.find(kOpen); open != std::string_view::npos;) {
    const std::size_t start = open + kOpen.size();
    // Moves to the next tag before this element is judged, so the skip below still advances the
    // loop. That position also bounds the element, so one without a closing tag cannot run into
    // its neighbour.
    open = metadata.find(kOpen, start);
    const std::size_t length = open == std::string_view::npos ? std::string_view::npos : open - start;
    std::string_view element = metadata.substr(start, length);
    element = element.substr(0, element.find(kClose));
    if (!element.starts_with(prefix)) continue;
    const std::string_view rest = element.substr(prefix.size());
    // From "1.20.1-47.2.0" the rest "47.2.0" is kept. A rest holding another dash, as in
    // "10.13.4.1614-1.7.10", is passed over.
    if (is_loader_id(rest) && rest.find('-') == std::string_view::npos) versions.emplace_back(rest);
  }
  return versions;
}

Result<LoaderList> fetch_forge_versions(Loader loader, std::string_view minecraft) {
  // The id is checked before the client is made, so a malformed one causes no network traffic.
  if (auto checked = check_loader_id(minecraft); !checked) return std::unexpected(checked.error());
  auto client = loader_http_client();
  if (!client) return std::unexpected(client.error());
  LoaderList list;
  if (loader == Loader::NeoForge) {
    auto entries = neoforge_entries(*client, minecraft);
    if (!entries) return std::unexpected(entries.error());
    list.versions = std::move(*entries);
  } else {
    auto metadata = fetch_loader_text(
        *client, https_address(hosts::kForgeMaven, "/net/minecraftforge/forge/maven-metadata.xml"), kVersionListCap);
    if (!metadata) return std::unexpected(metadata.error());
    for (std::string& version : forge_metadata_versions(*metadata, minecraft)) {
      list.versions.push_back({std::move(version), true});
    }
  }
  // The order of these steps matters: removing duplicates compares neighbours only and relies on
  // the sort to bring equal versions together, and the default is the first stable entry, which is
  // the newest only in a sorted list.
  sort_newest_first(list.versions);
  const auto duplicates = std::ranges::unique(list.versions, {}, &LoaderVersion::version);
  list.versions.erase(duplicates.begin(), duplicates.end());
  list.default_version = first_stable_version(list.versions);
  if (loader == Loader::Forge) {
    const std::optional<std::string> promoted = forge_promoted_version(*client, minecraft);
    // A promoted version replaces the default only if the list holds it, so the default can always
    // be found among the offered versions.
    if (promoted && std::ranges::find(list.versions, *promoted, &LoaderVersion::version) != list.versions.end()) {
      list.default_version = promoted;
    }
  }
  return list;
}

Result<std::string> pick_forge_version(Loader loader, std::string_view minecraft,
                                       const std::optional<std::string>& requested) {
  // A malformed request is refused here, before the list is downloaded.
  if (requested) {
    if (auto checked = check_loader_id(*requested); !checked) return std::unexpected(checked.error());
  }
  auto list = fetch_forge_versions(loader, minecraft);
  if (!list) return std::unexpected(list.error());
  const std::string_view name = loader_display_name(loader);
  if (requested) {
    // There is no fallback to the default: a requested version that is not listed for this
    // Minecraft version is an error.
    if (std::ranges::find(list->versions, *requested, &LoaderVersion::version) == list->versions.end()) {
      return fail(fmt::format("{} sürümü bu Minecraft sürümüyle uyumlu değil.", name));
    }
    return *requested;
  }
  if (!list->default_version) return fail(fmt::format("Bu Minecraft sürümü için {} bulunamadı.", name));
  return std::move(*list->default_version);
}

}  // namespace zenvar

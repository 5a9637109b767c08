/*
 * Turns a server document into a checked, sorted list. load_server_list parses it, caps the number
 * of entries, normalises addresses, removes duplicates and rule breakers, then sorts what is left.
 * An unreadable document or wrong version fails as a whole, while a bad entry is dropped silently.
 * load_servers applies this to the cached file first and falls back to the built-in list.
 */
#include "community/server_list.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "community/community_text.h"
#include "foundation/files.h"
#include "foundation/text.h"

namespace zenvar {
namespace {

constexpr std::size_t kMaxHostBytes = 253;
constexpr std::size_t kMaxLabelBytes = 63;
constexpr std::size_t kMaxIdBytes = 40;
constexpr std::size_t kMaxNameCharacters = 60;
constexpr std::size_t kMaxLanguages = 6;
constexpr std::size_t kMaxTags = 12;
constexpr std::size_t kMaxTagBytes = 24;
constexpr std::size_t kMaxDescriptionCharacters = 300;
constexpr std::size_t kMaxVersionsBytes = 40;
constexpr std::size_t kMinLinkBytes = 8;
constexpr std::size_t kMaxLinkBytes = 200;
constexpr std::string_view kSecureWebPrefix = "https://";
constexpr std::array<std::string_view, 15> kCountries{"tr", "us", "gb", "de", "es", "cl", "fr", "in",
                                                      "it", "pl", "br", "ru", "nl", "id", "pt"};

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The empty test also refuses hosts such as "a..b" or one ending in a dot, since is_valid_host
// passes the empty piece between or after dots.
bool is_valid_label(std::string_view label) {
  if (label.empty() || label.size() > kMaxLabelBytes) return false;
  if (label.front() == '-' || label.back() == '-') return false;
  return std::ranges::all_of(label, [](char c) { return is_ascii_alnum(c) || c == '-'; });
}

bool is_two_lower_letters(std::string_view code) {
  return code.size() == 2 && std::ranges::all_of(code, [](char c) { return c >= 'a' && c <= 'z'; });
}

// The rules of one entry, in the order in which they are tested; the first broken one drops it.
bool passes_rules(const Server& server) {
  if (!is_valid_server_id(server.id)) return false;
  const std::size_t name_length = count_scalar_values(server.name);
  if (name_length < 1 || name_length > kMaxNameCharacters) return false;
  if (!is_valid_host(server.address)) return false;
  // An absent port is accepted; only an explicit 0 is refused.
  if (server.port && *server.port == 0) return false;
  if (std::ranges::find(kCountries, server.country) == kCountries.end()) return false;
  if (server.languages.size() > kMaxLanguages) return false;
  if (!std::ranges::all_of(server.languages, is_two_lower_letters)) return false;
  if (server.tags.size() > kMaxTags) return false;
  if (!std::ranges::all_of(server.tags, [](const std::string& tag) { return !tag.empty() && tag.size() <= kMaxTagBytes; })) {
    return false;
  }
  for (const auto& [language, text] : server.description) {
    if (count_scalar_values(text) > kMaxDescriptionCharacters) return false;
  }
  if (server.versions.size() > kMaxVersionsBytes) return false;
  return is_valid_server_link(server.website) && is_valid_server_link(server.discord);
}

}  // namespace

bool is_valid_server_id(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdBytes) return false;
  return std::ranges::all_of(id, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// Needs at least one dot, so "localhost" is refused. For "play.example.net" the dots at 4 and 12
// give the labels "play", "example" and "net"; the last has no dot after it and ends the loop.
bool is_valid_host(std::string_view host) {
  if (host.empty() || host.size() > kMaxHostBytes || host.find('.') == std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = host.find('.', start);
    if (!is_valid_label(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start))) {
      return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

bool is_valid_server_link(const std::optional<std::string>& link) {
  // Links are optional, so a missing one passes and does not drop the server.
  if (!link) return true;
  if (link->size() < kMinLinkBytes || link->size() > kMaxLinkBytes) return false;
  return link->starts_with(kSecureWebPrefix) && !has_unicode_whitespace(*link);
}

Result<std::vector<Server>> load_server_list(std::string_view document) {
  auto parsed = parse_server_document(document);
  if (!parsed) return fail("Sunucu listesi okunamadı", parsed.error());
  if (parsed->version != 2) return fail("Desteklenmeyen sunucu listesi sürümü.");

  std::vector<Server>& entries = parsed->servers;
  // The cap applies before duplicates and rules, so it limits the entries examined; later ones do
  // not fill the places of dropped ones.
  if (entries.size() > kMaxExaminedServers) entries.resize(kMaxExaminedServers);
  std::set<std::string> seen;
  std::vector<Server> kept;
  for (Server& server : entries) {
    // Must precede the rules: is_valid_host refuses spaces, so " Play.Example.net " passes only as
    // "play.example.net".
    server.address = ascii_lower(trim_unicode_whitespace(server.address));
    // Every examined id counts as seen, so a dropped entry still makes a later twin a duplicate.
    if (!seen.insert(server.id).second) continue;
    if (passes_rules(server)) kept.push_back(std::move(server));
  }

  // Sorting these small records computes each lower-case name once and moves no whole Server. The
  // pointers hold because kept does not change size after this point.
  struct Keyed {
    std::string lower_name;
    Server* server;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(kept.size());
  for (Server& server : kept) keyed.push_back({unicode_lower(server.name), &server});
  // Sponsored servers come first, then featured ones, then names. A plain "Alpha", a featured
  // "Zeta" and a sponsored "Mid" end as Mid, Zeta, Alpha. Full ties keep the document's order.
  std::ranges::stable_sort(keyed, [](const Keyed& a, const Keyed& b) {
    if (a.server->sponsored != b.server->sponsored) return a.server->sponsored;
    if (a.server->featured != b.server->featured) return a.server->featured;
    return a.lower_name < b.lower_name;  // std::string compares as unsigned bytes
  });
  std::vector<Server> sorted;
  sorted.reserve(kept.size());
  // Each server is moved out of kept exactly once, after the sort has finished reading it.
  for (const Keyed& entry : keyed) sorted.push_back(std::move(*entry.server));
  return sorted;
}

ServerListReply load_servers(const std::filesystem::path& data_dir) {
  // A missing, unreadable or unsupported cache falls through to the built-in list. A valid cache
  // whose entries were all dropped still counts and gives an empty list.
  if (auto cached = read_file(data_dir / kServersCacheFile)) {
    if (auto list = load_server_list(*cached)) return {std::move(*list), std::string(kServerSourceCache)};
  }
  auto bundled = load_server_list(builtin_server_list());
  // If the built-in list fails as well, the caller gets an empty list marked as bundled, not an
  // error.
  return {bundled ? std::move(*bundled) : std::vector<Server>{}, std::string(kServerSourceBundled)};
}


}  // namespace zenvar

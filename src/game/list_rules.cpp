/*
 * Orders, filters and looks up entries in lists that callers have already loaded, and splits
 * server addresses into host and port. The filters take their list by value and pass a predicate
 * to one shared helper, which erases the rejected elements in place, so input order survives.
 * Nothing is kept between calls; the only shared data are constant name tables. The loader names
 * chosen for a profile are meant to be handed to the CurseForge filter, and a split address
 * supplies the host and port for the server lookup.
 */
#include "game/list_rules.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/text.h"
#include "game/version_ids.h"

namespace zenvar {
namespace {

// A lower rank sorts earlier. Unknown or differently cased words get 3, so they land after alpha
// instead of being dropped.
int version_type_rank(std::string_view type) {
  if (type == "release") return 0;
  if (type == "beta") return 1;
  if (type == "alpha") return 2;
  return 3;
}

bool contains(std::span<const std::string> texts, std::string_view wanted) {
  return std::ranges::find(texts, wanted) != texts.end();
}

// Keeps the elements that pass, moved out of the consumed list, in their order.
template <class T, class Keep>
std::vector<T> keep_if(std::vector<T> items, Keep keep) {
  std::erase_if(items, [&](const T& item) { return !keep(item); });
  return items;
}

// These tables live as long as the program, which is what lets curseforge_loader_names return
// spans into them.
constexpr std::array<std::string_view, 1> kFabricNames{"fabric"};
constexpr std::array<std::string_view, 2> kQuiltNames{"quilt", "fabric"};
constexpr std::array<std::string_view, 1> kNeoForgeNames{"neoforge"};
constexpr std::array<std::string_view, 1> kForgeNames{"forge"};

constexpr std::array<std::string_view, 4> kShaderLoaders{"iris", "canvas", "vanilla", "optifine"};
constexpr std::string_view kDataPackLoader = "datapack";

constexpr std::string_view kPreviewPrefix = "preview_";

}  // namespace

void sort_versions_by_type(std::vector<ModrinthVersion>& versions) {
  // std::string compares its bytes as unsigned values, so the dates are ordered byte by byte.
  std::ranges::stable_sort(versions, [](const ModrinthVersion& a, const ModrinthVersion& b) {
    const int rank_a = version_type_rank(a.version_type);
    const int rank_b = version_type_rank(b.version_type);
    if (rank_a != rank_b) return rank_a < rank_b;
    // The operands are swapped to put the greater text first: "2024-05-02" comes before
    // "2024-05-01". This matches time order only while the dates share one format.
    return a.date_published > b.date_published;
  });
}

std::span<const std::string_view> curseforge_loader_names(Loader loader) {
  switch (loader) {
    case Loader::Fabric:
      return kFabricNames;
    case Loader::Quilt:
      return kQuiltNames;
    case Loader::NeoForge:
      return kNeoForgeNames;
    case Loader::Forge:
      return kForgeNames;
    case Loader::Vanilla:
    case Loader::OptiFine:
      break;
  }
  return {};
}

std::vector<CfFile> filter_curseforge_files(std::vector<CfFile> files, std::uint32_t project_id,
                                            std::string_view game_version,
                                            std::span<const std::string_view> loader_names) {
  return keep_if(std::move(files), [&](const CfFile& file) {
    if (!file.is_available || file.mod_id != project_id) return false;
    if (!contains(file.game_versions, game_version)) return false;
    // An empty name list means no loader condition, not "no match". The empty span that
    // curseforge_loader_names gives for Vanilla and OptiFine therefore lets files of every loader
    // through.
    if (loader_names.empty()) return true;
    // Game versions and loader names sit in the same list, so {"1.20.1", "Fabric"} passes for
    // "1.20.1" with the name "fabric".
    return std::ranges::any_of(file.game_versions, [&](const std::string& entry) {
      return std::ranges::any_of(loader_names,
                                 [&](std::string_view name) { return equals_ignoring_ascii_case(entry, name); });
    });
  });
}

std::vector<InstalledModEntry> select_removal_entries(std::vector<InstalledModEntry> entries,
                                                      std::string_view target,
                                                      const std::set<std::string>& needed_by_target,
                                                      const std::set<std::string>& still_needed) {
  return keep_if(std::move(entries), [&](const InstalledModEntry& entry) {
    // Tested first, so the target goes even when the user chose it or it appears in still_needed.
    if (entry.project_id == target) return true;
    if (entry.user_selected) return false;
    if (!needed_by_target.contains(entry.project_id)) return false;
    return !still_needed.contains(entry.project_id);
  });
}

ServerAddress split_server_address(std::string_view address) {
  if (address.starts_with('[')) {
    // A bracketed IPv6 literal: the host is inside the brackets, a port may follow "]:".
    const auto close = address.find(']');
    if (close == std::string_view::npos) return {std::string(address), std::nullopt};
    const std::string_view rest = address.substr(close + 1);
    // The rest is parsed by the unbracketed path below: "[::1]:80" leaves ":80", read as "x:80".
    // The "x" only fills the host's place and is overwritten next; since the text no longer starts
    // with a bracket, the recursion is one level deep.
    ServerAddress bracketed = rest.starts_with(':') ? split_server_address("x" + std::string(rest))
                                                    : ServerAddress{"x", std::nullopt};
    bracketed.host = std::string(address.substr(1, close - 1));
    return bracketed;
  }
  const auto colon = address.rfind(':');
  // No colon, or an IPv6 literal without brackets (a second colon): all of it is the host.
  if (colon == std::string_view::npos || address.find(':') != colon) return {std::string(address), std::nullopt};

  // The host is cut at the colon before the port is checked, so "host:" and "host:abc" both give
  // "host" without a port.
  ServerAddress result{std::string(address.substr(0, colon)), std::nullopt};
  std::string_view digits = address.substr(colon + 1);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return result;
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return result;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Checking after each digit keeps the value from overflowing: at most 65535 enters the next
    // step, which gives at most 655359. Leading zeros are harmless, so "00080" is 80.
    if (value > 65535) return result;
  }
  result.port = static_cast<std::uint16_t>(value);
  return result;
}

std::optional<Server> find_server_by_address(std::vector<Server> servers, std::string_view host,
                                             std::optional<std::uint16_t> port) {
  for (Server& server : servers) {
    if (!equals_ignoring_ascii_case(server.address, host)) continue;
    // Without a requested port, the first server with a matching host wins, whatever its port.
    if (port && server.port.value_or(kDefaultServerPort) != *port) continue;
    return std::move(server);
  }
  return std::nullopt;
}

bool content_loaders_match(ContentKind kind, std::span<const std::string> loaders) {
  switch (kind) {
    case ContentKind::ResourcePack:
      return true;
    case ContentKind::Shader:
      return std::ranges::any_of(kShaderLoaders, [&](std::string_view name) { return contains(loaders, name); });
    case ContentKind::DataPack:
      return contains(loaders, kDataPackLoader);
  }
  return false;
}

std::vector<ModrinthVersion> filter_content_versions(std::vector<ModrinthVersion> versions,
                                                     std::string_view game_version, ContentKind kind) {
  return keep_if(std::move(versions), [&](const ModrinthVersion& version) {
    return contains(version.game_versions, game_version) && content_loaders_match(kind, version.loaders);
  });
}

std::vector<LoaderVersion> collect_optifine_builds(std::vector<PatchEntry> entries) {
  std::vector<LoaderVersion> builds;
  builds.reserve(entries.size());
  for (const PatchEntry& entry : entries) {
    std::string version = entry.type + "+" + entry.patch;
    // A refused id is dropped silently: the mirror lists builds the launcher cannot name.
    if (!optifine_version_id(version)) continue;
    // The prefix is compared with exact case and only at the start of the file name.
    const bool stable = !entry.filename.starts_with(kPreviewPrefix);
    builds.push_back(LoaderVersion{std::move(version), stable});
  }
  return builds;
}

}  // namespace zenvar

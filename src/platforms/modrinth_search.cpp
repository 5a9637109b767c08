/*
 * Checks a search record and turns it into one GET of "search" through modrinth_get.
 * search_modrinth tests the sizes and the sort, then build_facets tests the filters while it
 * builds an array of groups. Modrinth joins the groups with AND and the entries inside a group
 * with OR. The order of the checks decides which text a record with several faults gets.
 */
#include "platforms/modrinth_search.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platforms/modrinth_api.h"

namespace zenvar {
namespace {

constexpr std::size_t kMaxQueryBytes = 256;
constexpr std::uint32_t kMaxLimit = 100;
constexpr std::uint32_t kMaxOffset = 100'000;
constexpr std::size_t kMaxCategories = 12;
constexpr std::size_t kMaxFilterBytes = 100;

constexpr std::array<std::string_view, 5> kModrinthSorts{"relevance", "downloads", "follows", "newest", "updated"};
constexpr std::array<std::string_view, 5> kProjectTypes{"mod", "modpack", "resourcepack", "shader", "datapack"};
constexpr std::array<std::string_view, 6> kClientEnvironments{
    "client_and_server", "client_only", "client_only_server_optional", "singleplayer_only", "client_or_server",
    "client_or_server_prefers_both"};
constexpr std::array<std::string_view, 6> kServerEnvironments{
    "client_and_server", "server_only", "server_only_client_optional", "dedicated_server_only", "client_or_server",
    "client_or_server_prefers_both"};

bool is_filter_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.' || c == '_';
}

// ":" is not an allowed byte, so a value cannot alter the facet name put in front of it.
bool is_valid_filter(std::string_view value) {
  return !value.empty() && value.size() <= kMaxFilterBytes && std::ranges::all_of(value, is_filter_byte);
}

template <std::size_t N>
bool is_one_of(const std::array<std::string_view, N>& values, std::string_view text) {
  return std::ranges::find(values, text) != values.end();
}

// The facet groups in the order of the checks; each check that fails ends the search.
Result<nlohmann::json> build_facets(const ModrinthSearch& search) {
  nlohmann::json facets = nlohmann::json::array();
  // An absent type searches for mods; a type that is present but empty is refused by the list
  // below.
  const std::string type = search.project_type.value_or("mod");
  if (!is_one_of(kProjectTypes, type)) return fail("İçerik türü geçersiz.");
  facets.push_back(nlohmann::json::array({"project_type:" + type}));

  if (search.categories.size() > kMaxCategories) return fail("Çok fazla kategori filtresi.");
  // The whole list shares one group, so a project needs only one of the categories: "magic" and
  // "tech" give ["categories:magic","categories:tech"].
  nlohmann::json any_category = nlohmann::json::array();
  for (const std::string& category : search.categories) {
    if (auto checked = check_modrinth_id(category); !checked) return std::unexpected(checked.error());
    any_category.push_back("categories:" + category);
  }
  // Without categories no group is added, so the facets never hold an empty one.
  if (!any_category.empty()) facets.push_back(std::move(any_category));

  // Each of these gets a group of its own and must match. Modrinth files loaders under categories,
  // hence the shared prefix: "fabric" with "1.20.1" gives ["categories:fabric"] and
  // ["versions:1.20.1"].
  const std::array<std::pair<const std::optional<std::string>*, std::string_view>, 3> filters{
      {{&search.category, "categories:"}, {&search.loader, "categories:"}, {&search.game_version, "versions:"}}};
  for (const auto& [value, prefix] : filters) {
    // Absent means no filter; a value that is present but empty fails the check below.
    if (!*value) continue;
    if (!is_valid_filter(**value)) return fail("Arama filtresi geçersiz.");
    facets.push_back(nlohmann::json::array({std::string(prefix) + **value}));
  }

  if (search.environment) {
    // Stays null for any text but the two exact names, which is how an unknown environment is
    // noticed. One pointer type serves both lists because each holds six entries; a change in one
    // list's length must be matched here.
    const std::array<std::string_view, 6>* values = nullptr;
    if (*search.environment == "client") values = &kClientEnvironments;
    if (*search.environment == "server") values = &kServerEnvironments;
    if (values == nullptr) return fail("Ortam client veya server olmalı.");
    nlohmann::json group = nlohmann::json::array();
    for (const std::string_view value : *values) group.push_back("environment:" + std::string(value));
    facets.push_back(std::move(group));
  }
  return facets;
}

}  // namespace

Result<nlohmann::json> search_modrinth(const ModrinthSearch& search) {
  // The query is counted in bytes, so a letter such as "ş" takes two in UTF-8. A limit of 0 is
  // refused, while an offset of exactly 100,000 passes.
  if (search.query.size() > kMaxQueryBytes || search.limit < 1 || search.limit > kMaxLimit ||
      search.offset > kMaxOffset) {
    return fail("Arama sınırları geçersiz.");
  }
  if (!is_one_of(kModrinthSorts, search.sort)) return fail("Sıralama geçersiz.");
  auto facets = build_facets(search);
  if (!facets) return std::unexpected(facets.error());
  // The facets travel as compact JSON text inside the address, which is also the cache key: the
  // same categories in another order make a separate request. dump throws on invalid UTF-8, but
  // the checks let only ASCII into the facets.
  return modrinth_get("search", {{"query", search.query},
                                 {"index", search.sort},
                                 {"facets", facets->dump()},
                                 {"offset", std::to_string(search.offset)},
                                 {"limit", std::to_string(search.limit)}});
}

}  // namespace zenvar

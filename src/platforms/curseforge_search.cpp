/*
 * Turns a search or a category listing into CurseForge's query pairs and sends it through the
 * cached GET. Limits, sort name, kind and game version are tested before anything is sent, so bad
 * input costs no request. Local tables turn the kind into a class number and the sort name into a
 * field and a direction. The parsed answer goes back to the caller without a check of its
 * contents.
 */
#include "platforms/curseforge_search.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "foundation/text.h"
#include "platforms/curseforge_api.h"

namespace zenvar {
namespace {

constexpr std::size_t kMaxQueryCharacters = 100;
constexpr std::uint32_t kMaxPageSize = 50;
// The last start from which a full page still ends inside the result window: 9,950 + 50 = 10,000.
constexpr std::uint32_t kMaxIndex = 9'950;
constexpr std::size_t kMaxGameVersionBytes = 32;
// Must equal the number of "mod" in kClasses, because the search compares the class against it to
// decide whether a loader is sent.
constexpr std::uint32_t kModClass = 6;

struct Sort {
  std::string_view name;
  std::string_view field;
  std::string_view order;
};
// Each name fixes the direction along with the field: "name" runs ascending, the others
// descending. A caller cannot choose the direction separately.
constexpr std::array<Sort, 5> kCurseForgeSorts{{{"name", "4", "asc"},
                                      {"updated", "3", "desc"},
                                      {"popularity", "2", "desc"},
                                      {"downloads", "6", "desc"},
                                      {"newest", "11", "desc"}}};

constexpr std::array<std::pair<std::string_view, std::uint32_t>, 5> kClasses{
    {{"mod", 6}, {"resourcepack", 12}, {"shader", 6552}, {"modpack", 4471}, {"datapack", 6945}}};

// CurseForge's number of a loader in its search; none for a loader it does not filter by.
std::optional<std::string> search_loader_type(const CfSearch& search) {
  // A named loader that has a number wins over the fabric flag: Quilt with the flag set still
  // gives "5". Quilt has a number here, though the file listing sends none for it.
  if (search.loader) {
    switch (*search.loader) {
      case Loader::Fabric: return "4";
      case Loader::Quilt: return "5";
      case Loader::NeoForge: return "6";
      case Loader::Forge: return "1";
      case Loader::Vanilla:
      case Loader::OptiFine: break;
    }
  }
  if (search.fabric) return "4";
  return std::nullopt;
}

// Spelled-out ranges keep the test independent of the locale and refuse bytes outside ASCII.
bool is_game_version_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

}  // namespace

Result<std::uint32_t> curseforge_class_id(std::string_view kind) {
  const auto found = std::ranges::find(kClasses, kind, &std::pair<std::string_view, std::uint32_t>::first);
  if (found == kClasses.end()) return fail("İçerik türü geçersiz.");
  return found->second;
}

// Also used by the file listing. "1.20.1" passes; "1.20 beta" fails because of its space, and an
// empty text fails as well.
Status check_curseforge_game_version(std::string_view game_version) {
  if (game_version.empty() || game_version.size() > kMaxGameVersionBytes ||
      !std::ranges::all_of(game_version, is_game_version_byte)) {
    return fail("Oyun sürümü geçersiz.");
  }
  return {};
}

Result<nlohmann::json> search_curseforge(const CurseForgeKeys& keys, const CfSearch& search) {
  // The query is measured in characters, not bytes, so 100 letters of two UTF-8 bytes each still
  // pass. An empty query is allowed. Under the present caps the sum of index and page size reaches
  // at most 10,000, so the window test takes effect only if a cap is raised.
  if (count_scalar_values(search.query) > kMaxQueryCharacters || search.page_size < 1 ||
      search.page_size > kMaxPageSize || search.index > kMaxIndex ||
      std::uint64_t{search.index} + search.page_size > kCurseForgeResultWindow) {
    return fail("Arama sınırları geçersiz.");
  }
  const auto sort = std::ranges::find(kCurseForgeSorts, search.sort, &Sort::name);
  if (sort == kCurseForgeSorts.end()) return fail("Sıralama geçersiz.");
  auto class_id = curseforge_class_id(search.kind);
  if (!class_id) return std::unexpected(class_id.error());

  QueryPairs query{{"gameId", std::to_string(kMinecraftGameId)},
                   {"classId", std::to_string(*class_id)},
                   {"searchFilter", search.query},
                   {"sortField", std::string(sort->field)},
                   {"sortOrder", std::string(sort->order)},
                   {"index", std::to_string(search.index)},
                   {"pageSize", std::to_string(search.page_size)}};
  // An absent version adds no pair and leaves the search open to all versions; one that is present
  // but malformed fails the search instead of being dropped.
  if (search.game_version) {
    if (auto checked = check_curseforge_game_version(*search.game_version); !checked) {
      return std::unexpected(checked.error());
    }
    query.emplace_back("gameVersion", *search.game_version);
  }
  // For other kinds a loader in the search is ignored without an error.
  if (*class_id == kModClass) {
    if (auto loader = search_loader_type(search)) query.emplace_back("modLoaderType", std::move(*loader));
  }
  if (search.category) query.emplace_back("categoryId", std::to_string(*search.category));
  return curseforge_get(keys, "mods/search", query);
}

// The kind goes through the same table as in the search, so both accept the same names and fail
// alike on an unknown one.
Result<nlohmann::json> list_curseforge_categories(const CurseForgeKeys& keys, std::string_view kind) {
  auto class_id = curseforge_class_id(kind);
  if (!class_id) return std::unexpected(class_id.error());
  return curseforge_get(keys, "categories",
                        {{"gameId", std::to_string(kMinecraftGameId)}, {"classId", std::to_string(*class_id)}});
}

}  // namespace zenvar

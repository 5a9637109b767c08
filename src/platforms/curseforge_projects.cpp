/*
 * Reads CurseForge projects and files through the cached GET and checks what comes back before
 * handing it on. Ids and the game version are tested before a request is sent; the "data" member
 * is then unwrapped and checked against the game or the project. A file listing walks the pages,
 * gathers their files and only then filters and sorts them, because the conditions sent to the
 * server are applied again here.
 */
#include "platforms/curseforge_projects.h"

#include <algorithm>

#include "game/list_rules.h"
#include "platforms/curseforge_api.h"
#include "platforms/curseforge_search.h"

namespace zenvar {
namespace {

constexpr std::uint32_t kPageSize = 50;

// Takes the answer by value so that "data" can be moved out instead of copied. An answer that is
// no object or lacks the member gives null, which is_minecraft_project rejects.
nlohmann::json data_of(nlohmann::json answer) {
  if (!answer.is_object()) return nullptr;
  const auto data = answer.find("data");
  return data == answer.end() ? nlohmann::json(nullptr) : std::move(*data);
}

bool is_minecraft_project(const nlohmann::json& data) {
  if (!data.is_object()) return false;
  const auto game = data.find("gameId");
  if (game == data.end()) return false;
  // Unsigned and signed integers are compared apart, each in its own type. A fraction such as
  // 432.0 or the text "432" does not match.
  if (game->is_number_unsigned()) return game->get<std::uint64_t>() == kMinecraftGameId;
  return game->is_number_integer() && game->get<std::int64_t>() == kMinecraftGameId;
}

// None when the count is missing or not an unsigned integer; the file listing then stops after its
// first page.
std::optional<std::uint64_t> total_count(const nlohmann::json& answer) {
  if (!answer.is_object()) return std::nullopt;
  const auto pagination = answer.find("pagination");
  if (pagination == answer.end() || !pagination->is_object()) return std::nullopt;
  const auto total = pagination->find("totalCount");
  if (total == pagination->end() || !total->is_number_unsigned()) return std::nullopt;
  return total->get<std::uint64_t>();
}

// CurseForge's "modLoaderType" of a profile's loader in a file listing; none where the listing
// is filtered by the launcher alone.
std::optional<std::string> listing_loader_type(Loader loader) {
  switch (loader) {
    case Loader::Fabric: return "4";
    case Loader::NeoForge: return "6";
    case Loader::Forge: return "1";
    case Loader::Quilt:
    case Loader::Vanilla:
    case Loader::OptiFine: break;
  }
  return std::nullopt;
}

}  // namespace

Status check_curseforge_id(std::uint32_t id) {
  if (id == 0) return fail("CurseForge kimliği geçersiz.");
  return {};
}

Result<nlohmann::json> fetch_curseforge_project(const CurseForgeKeys& keys, std::uint32_t project) {
  if (auto checked = check_curseforge_id(project); !checked) return std::unexpected(checked.error());
  const std::string path = "mods/" + std::to_string(project);
  auto answer = curseforge_get(keys, path, {});
  if (!answer) return std::unexpected(answer.error());
  nlohmann::json data = data_of(std::move(*answer));
  if (!is_minecraft_project(data)) return fail("Bu içerik Minecraft için değil.");
  // The description is optional: its failure becomes null, while a failure of the project read
  // above ends the call.
  auto description = curseforge_get(keys, path + "/description", {});
  return nlohmann::json{{"project", std::move(data)},
                        {"description", description ? data_of(std::move(*description)) : nlohmann::json(nullptr)}};
}

Result<CfFile> fetch_curseforge_file(const CurseForgeKeys& keys, std::uint32_t project, std::uint32_t file) {
  for (const std::uint32_t id : {project, file}) {
    if (auto checked = check_curseforge_id(id); !checked) return std::unexpected(checked.error());
  }
  auto answer = curseforge_get(keys, "mods/" + std::to_string(project) + "/files/" + std::to_string(file), {});
  if (!answer) return std::unexpected(answer.error());
  auto read = read_cf_file(data_of(std::move(*answer)));
  if (!read) return std::unexpected(read.error());
  // The file's own project id is compared, so the match does not rest on the path that was asked
  // for.
  if (read->mod_id != project) return fail("Dosya bu projeye ait değil.");
  return read;
}

Result<std::vector<CfFile>> list_curseforge_files(const CurseForgeKeys& keys, std::uint32_t project,
                                                  std::string_view game_version, std::optional<Loader> loader) {
  if (auto checked = check_curseforge_id(project); !checked) return std::unexpected(checked.error());
  if (auto checked = check_curseforge_game_version(game_version); !checked) return std::unexpected(checked.error());
  // An empty span means "no loader condition" to the filter. A loader without names must therefore
  // be refused below, or its listing would come back unfiltered.
  std::span<const std::string_view> names;  // none: no loader condition
  QueryPairs query{{"gameVersion", std::string(game_version)}, {"pageSize", std::to_string(kPageSize)}};
  if (loader) {
    names = curseforge_loader_names(*loader);
    if (names.empty()) return fail("Bu profil mod desteklemiyor.");
    if (auto type = listing_loader_type(*loader)) query.emplace_back("modLoaderType", std::move(*type));
  }
  // Has to stay the last pair, since the loop rewrites query.back() for each page.
  query.emplace_back("index", "0");

  const std::string path = "mods/" + std::to_string(project) + "/files";
  std::vector<CfFile> files;
  for (std::uint64_t index = 0;;) {
    query.back().second = std::to_string(index);
    auto answer = curseforge_get(keys, path, query);
    if (!answer) return std::unexpected(answer.error());
    // Read before the answer is moved into data_of on the next line.
    const std::optional<std::uint64_t> total = total_count(*answer);
    auto page = read_cf_files(data_of(std::move(*answer)));
    if (!page) return std::unexpected(page.error());
    // Advances by the files received, not by 50, so a short page leaves no gap. With a total of
    // 120, pages of 50, 50 and 20 bring the index to 120 and end the loop.
    index += page->size();
    // At index 9,950 a page still fits, as 9,950 + 50 is exactly 10,000; any higher index ends the
    // walk. An empty page ends it too, since the index would no longer move.
    const bool last = page->empty() || !total || index >= *total || index + kPageSize > kCurseForgeResultWindow;
    std::ranges::move(*page, std::back_inserter(files));
    if (last) break;
  }

  files = filter_curseforge_files(std::move(files), project, game_version, names);
  // A lower release type sorts first, and a later date first within one type. The sort is stable,
  // so files equal in both keep their order.
  std::ranges::stable_sort(files, [](const CfFile& a, const CfFile& b) {
    if (a.release_type != b.release_type) return a.release_type < b.release_type;
    return a.file_date > b.file_date;
  });
  return files;
}

}  // namespace zenvar

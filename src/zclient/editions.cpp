/*
 * Looks up rows of the constant edition table and builds the client mod's folder paths by joining
 * names, without touching the disk.
 */
#include "zclient/editions.h"

#include <algorithm>

namespace zenvar {

const ZClientEdition& default_zclient_edition() { return zclient_editions.front(); }

std::optional<ZClientEdition> find_zclient_edition(std::string_view minecraft) {
  // The whole string must match: "26.1" does not find the "26.1.2" row. The copy returned stays
  // valid because its views point at string literals.
  const auto* found = std::ranges::find(zclient_editions, minecraft, &ZClientEdition::minecraft);
  if (found == zclient_editions.end()) return std::nullopt;
  return *found;
}

std::filesystem::path zclient_game_dir(const std::filesystem::path& data_dir) { return data_dir / "zclient" / "game"; }

std::filesystem::path zclient_own_dir(const std::filesystem::path& data_dir) {
  return zclient_game_dir(data_dir) / "zclient";
}

std::filesystem::path zclient_performance_dir(const std::filesystem::path& data_dir, std::string_view minecraft) {
  return data_dir / "zclient" / "performance" / std::filesystem::path(minecraft);
}

}  // namespace zenvar

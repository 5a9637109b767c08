/*
 * Finds clashes between mods by the id inside each jar rather than by file name. folder_mod_ids
 * builds a map from id to file name, and both checks work on it: refuse_duplicate_mods compares
 * real ids of jars on disk and fails, while duplicate_mod_warning has only a slug to go by and
 * merely warns.
 */
#include "mods/duplicate_mods.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/text.h"
#include "mods/fabric_mod_json.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

// Mod ids are lower-case with "-" or "_" between words; project slugs use "-".
std::string comparable(std::string_view name) {
  // "Fabric-API" and "fabric_api" both become "fabric_api".
  std::string text = ascii_lower(name);
  std::ranges::replace(text, '-', '_');
  return text;
}

}  // namespace

std::optional<std::string> fabric_mod_id(const fs::path& jar) {
  auto meta = read_fabric_mod_json(jar);
  if (!meta || meta->id.empty()) return std::nullopt;
  return std::move(meta->id);
}

Result<FolderModIds> folder_mod_ids(const fs::path& mods) {
  FolderModIds ids;
  std::error_code error;
  // symlink_status does not follow links, so a mods folder that is itself a symbolic link gives an
  // empty map, as a missing one does.
  if (!fs::is_directory(fs::symlink_status(mods, error))) return ids;
  fs::directory_iterator items(mods, error);
  // A failed increment ends the loop, and the check after it keeps a half-read folder from passing
  // as complete.
  for (; !error && items != fs::directory_iterator(); items.increment(error)) {
    const std::string name = items->path().filename().string();
    std::error_code kind_error;
    if (!name.ends_with(".jar") || !fs::is_regular_file(items->symlink_status(kind_error))) continue;
    // emplace keeps the first jar seen for an id, so duplicates already in the folder are not
    // reported here.
    if (auto id = fabric_mod_id(items->path())) ids.emplace(std::move(*id), decode_lossy(name));
  }
  if (error) return std::unexpected(file_error(error, mods));
  return ids;
}

Status refuse_duplicate_mods(const fs::path& mods, const std::vector<fs::path>& incoming) {
  auto present = folder_mod_ids(mods);
  if (!present) return std::unexpected(present.error());
  // Incoming jars are added to the same map, so one lookup catches a clash with the folder and
  // with an earlier incoming jar.
  FolderModIds& seen = *present;
  for (const fs::path& jar : incoming) {
    auto id = fabric_mod_id(jar);
    if (!id) continue;
    const std::string name = decode_lossy(jar.filename().native());
    const auto [held, added] = seen.emplace(*id, name);
    if (!added) {
      return fail(fmt::format("Aynı mod iki kez kurulamaz: {} ile {} aynı mod kimliğini ({}) taşıyor.", name,
                              held->second, *id));
    }
  }
  return {};
}

std::optional<std::string> duplicate_mod_warning(std::string_view slug, const FolderModIds& present) {
  if (slug.empty()) return std::nullopt;
  const std::string wanted = comparable(slug);
  // The keys are stored unnormalised, so a direct map lookup could miss a match and each id is
  // compared in turn.
  for (const auto& [id, file] : present) {
    if (comparable(id) == wanted) {
      return fmt::format("{}: aynı mod profilde başka bir dosyada var ({}); ikinci kopya kurulmaz.", slug, file);
    }
  }
  return std::nullopt;
}

}  // namespace zenvar

/*
 * Lists a folder's names in ASCII lower case, so that a clash is one set lookup with the candidate
 * lower-cased the same way.
 */
#include "mods/name_clash.h"

#include <system_error>

#include "foundation/files.h"
#include "foundation/text.h"

namespace zenvar {

Result<std::set<std::string, std::less<>>> lower_case_names(const std::filesystem::path& folder) {
  std::set<std::string, std::less<>> names;
  std::error_code error;
  // symlink_status does not follow links, so a link to a folder gives an empty set too.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error))) return names;
  std::filesystem::directory_iterator items(folder, error);
  for (; !error && items != std::filesystem::directory_iterator(); items.increment(error)) {
    names.insert(ascii_lower(items->path().filename().string()));
  }
  // A failed increment ends the loop, and a partial listing becomes an error here.
  if (error) return std::unexpected(file_error(error, folder));
  return names;
}

bool name_taken(const std::set<std::string, std::less<>>& names, std::string_view name) {
  return names.contains(ascii_lower(name));
}

Error name_taken_error(const std::filesystem::path& taken) {
  return Error("Dosya zaten var; harici modun üzerine yazılmaz.", Error(decode_lossy(taken.filename().native())));
}

}  // namespace zenvar

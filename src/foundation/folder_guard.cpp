/*
 * Keeps folder creation within the data folder by comparing canonical paths. ensure_in_data_dir
 * resolves the part of the target that exists, creates the rest, then resolves the whole again,
 * since only a path that exists can be made canonical.
 */
#include "foundation/folder_guard.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "foundation/files.h"

namespace zenvar {
namespace {

constexpr std::string_view kOutside = "Klasör launcher veri alanı dışında.";
constexpr std::string_view kFolderPathInvalid = "Klasör yolu geçersiz";

namespace fs = std::filesystem;

bool has_parent_component(const fs::path& path) {
  // Looks at whole components, so a folder named "a..b" passes.
  return std::any_of(path.begin(), path.end(), [](const fs::path& component) { return component == ".."; });
}

Result<fs::path> canonical_path_of(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::canonical(path, error);
  if (error) return std::unexpected(file_error(error, path));
  return resolved;
}

// Component by component, so that "/data-other" is not inside "/data".
bool is_inside(const fs::path& canonical_path, const fs::path& canonical_base) {
  // Inside means that the base ran out before any difference: "/data/x" against "/data" matches
  // "/" and "data", then the base ends. Equal paths pass too.
  return std::mismatch(canonical_base.begin(), canonical_base.end(), canonical_path.begin(), canonical_path.end())
             .first == canonical_base.end();
}

bool path_exists(const fs::path& path) {
  std::error_code error;
  // Links are followed and any error counts as absent, so a link to nothing sends the search on to
  // its parent.
  return fs::status(path, error).type() != fs::file_type::not_found && !error;
}

// The target itself or its nearest ancestor that exists; none when the parents run out.
std::optional<fs::path> deepest_existing(fs::path path) {
  while (!path_exists(path)) {
    fs::path parent = path.parent_path();
    // The root is its own parent, and a relative path such as "a/b" ends in an empty one; both end
    // the search.
    if (parent.empty() || parent == path) return std::nullopt;
    path = std::move(parent);
  }
  return path;
}

}  // namespace

Result<fs::path> ensure_in_data_dir(const fs::path& data_dir, const fs::path& target) {
  if (has_parent_component(target)) return fail(std::string(kOutside));

  auto base = canonical_path_of(data_dir);
  if (!base) return std::unexpected(base.error());

  auto existing = deepest_existing(target);
  if (!existing) return fail(std::string(kFolderPathInvalid));
  auto resolved_existing = canonical_path_of(*existing);
  if (!resolved_existing) return std::unexpected(resolved_existing.error());
  if (!is_inside(*resolved_existing, *base)) return fail(std::string(kOutside));

  // This must follow the check above, or folders could be made outside the data folder.
  if (auto created = create_folders(target); !created) return std::unexpected(created.error());

  // Resolved afresh because the folders just created, or a link placed meanwhile, were not covered
  // by the first check.
  auto resolved = canonical_path_of(target);
  if (!resolved) return std::unexpected(resolved.error());
  if (!is_inside(*resolved, *base)) return fail(std::string(kOutside));
  return resolved;
}

}  // namespace zenvar

/*
 * Adds up file sizes below folders to show where the disk space goes. measure_storage walks the
 * whole data folder, walks each category's folder again, and reports the difference as "other";
 * profiles are then measured from their own game folders. Each figure comes from a separate walk,
 * so files that change meanwhile can make the figures disagree slightly.
 */
#include "foundation/disk_usage.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace zenvar {
namespace {

// No category's folder may lie inside another's: the sizes are summed and taken from the total, so
// an overlap would shrink "other".
struct Category {
  std::string_view key;
  std::array<std::string_view, 2> folder;  // below the data folder; an empty second part is unused
};

// The measured categories in the order they are reported; "other" follows them.
constexpr std::array<Category, 6> kCategories{{
    {"profiles", {"instances", ""}},
    {"assets", {"minecraft", "assets"}},
    {"libraries", {"minecraft", "libraries"}},
    {"versions", {"minecraft", "versions"}},
    {"java", {"runtimes", ""}},
    {"backups", {"backups", ""}},
}};

constexpr std::array<std::string_view, 9> kProfileFolders{
    "saves", "mods", "resourcepacks", "shaderpacks", "screenshots", "logs", "config", "schematics", "crash-reports",
};

std::filesystem::path category_folder(const std::filesystem::path& data_dir, const Category& category) {
  std::filesystem::path folder = data_dir / category.folder[0];
  // Appending an empty part would end the path in a slash, and lstat would then follow a linked
  // folder.
  if (!category.folder[1].empty()) folder /= category.folder[1];
  return folder;
}

}  // namespace

std::uint64_t folder_size(const std::filesystem::path& path) {
  std::uint64_t total = 0;
  // A list of pending paths replaces recursion, so deep nesting cannot exhaust the call stack.
  std::vector<std::filesystem::path> pending{path};
  while (!pending.empty()) {
    const std::filesystem::path current = std::move(pending.back());
    pending.pop_back();
    struct stat info {};
    // lstat does not follow links, so a link back to a parent folder cannot make the walk endless.
    if (::lstat(current.c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode)) {
      total += static_cast<std::uint64_t>(info.st_size);
    } else if (S_ISDIR(info.st_mode)) {
      std::error_code error;
      std::filesystem::directory_iterator entries(current, error);
      // An error while listing ends this folder only; the entries already queued still count.
      for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        pending.push_back(entries->path());
      }
    }
    // Symbolic links, FIFOs, sockets and devices count nothing and are never entered.
  }
  return total;
}

StorageUsage measure_storage(const std::filesystem::path& data_dir, std::span<const ProfileLocation> profiles) {
  StorageUsage usage;
  usage.total = folder_size(data_dir);
  std::uint64_t measured = 0;
  for (const Category& category : kCategories) {
    const std::uint64_t bytes = folder_size(category_folder(data_dir, category));
    measured += bytes;
    usage.categories.push_back({std::string(category.key), bytes});
  }
  // With a total of 100 and 120 measured, the unsigned subtraction would wrap to a huge number, so
  // "other" becomes 0.
  usage.categories.push_back({"other", usage.total > measured ? usage.total - measured : 0});

  for (const ProfileLocation& profile : profiles) {
    ProfileUsage entry{profile.id, profile.name, folder_size(profile.game_dir), {}};
    for (std::string_view folder : kProfileFolders) {
      entry.folders.push_back({std::string(folder), folder_size(profile.game_dir / folder)});
    }
    usage.profiles.push_back(std::move(entry));
  }
  std::ranges::stable_sort(usage.profiles, std::ranges::greater{}, &ProfileUsage::bytes);
  return usage;
}

}  // namespace zenvar

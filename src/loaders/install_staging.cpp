/*
 * Hands out uniquely named folders and removes them again, keeping the paths in use in one
 * process-wide set behind a mutex. Creation holds the lock from the sweep of leftovers until the
 * new path is in the set, so another thread's sweep cannot meet a folder that exists but is not
 * yet listed.
 */
#include "loaders/install_staging.h"

#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "foundation/files.h"
#include "foundation/uuid.h"

namespace zenvar {
namespace {

constexpr std::string_view kPrefix = ".install-";

// The staging folders of the installs running in this process.
struct HeldFolders {
  std::mutex mutex;
  std::set<std::filesystem::path> paths;
};

// A local static is built on first use, and the language makes that safe between threads.
HeldFolders& held_folders() {
  static HeldFolders held;
  return held;
}

// Under the lock of the held folders, so that no install starts in between.
void remove_leftovers(const std::filesystem::path& loader_folder, const std::set<std::filesystem::path>& held) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(loader_folder, error); !error && entry != std::filesystem::directory_iterator();
       entry.increment(error)) {
    const std::filesystem::path& path = entry->path();
    if (!is_install_staging_name(path.filename().native()) || held.contains(path)) continue;
    // A link is removed itself; nothing it points to is touched.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
}

}  // namespace

// The prefix alone is not enough: ".install-old" is no staging name and survives the sweep.
bool is_install_staging_name(std::string_view name) {
  return name.starts_with(kPrefix) && is_written_uuid(name.substr(kPrefix.size()));
}

Result<InstallStaging> InstallStaging::create(const std::filesystem::path& loader_folder) {
  HeldFolders& held = held_folders();
  std::lock_guard lock(held.mutex);
  remove_leftovers(loader_folder, held.paths);
  std::filesystem::path path = loader_folder / (std::string(kPrefix) + Uuid::random_v4().to_string());
  if (auto created = create_folders(path); !created) return std::unexpected(created.error());
  held.paths.insert(path);
  return InstallStaging(std::move(path));
}

// Empties the source explicitly, since the destructor takes an empty path to mean that it owns
// nothing.
InstallStaging::InstallStaging(InstallStaging&& other) noexcept : path_(std::exchange(other.path_, {})) {}

InstallStaging::~InstallStaging() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Deletes before the path leaves the set, so no other install sweeps the same tree meanwhile;
  // the lock is not held during the deletion.
  std::filesystem::remove_all(path_, ignored);
  HeldFolders& held = held_folders();
  std::lock_guard lock(held.mutex);
  held.paths.erase(path_);
}

}  // namespace zenvar

/*
 * Sets up an App on a fake and a real, locked data folder, and can later make its saves fail. The
 * records must be filled in before attaching, since the form texts are copied from them once.
 */
#include "core/test_app.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "platform/file_ops.h"
#include "support/temp_dir.h"

namespace zenvar::testing {

void attach_test_app(App& app, FakeNeighbours& neighbours, const std::filesystem::path& data_dir) {
  app.neighbours = &neighbours;
  app.data_dir = data_dir;
  std::filesystem::create_directories(data_dir);
  auto lock = platform::FileLock::try_exclusive(data_dir / "launcher.lock");
  EXPECT_TRUE(lock.has_value());
  // The check above does not stop the test, so a lock that was not gained must not be dereferenced
  // here.
  if (lock) app.instance_lock = std::make_shared<const platform::FileLock>(std::move(*lock));
  app.microsoft_client_id_text = app.records.microsoft_client_id;
  app.discord_client_id_text = app.records.discord_client_id;
  app.java_path_text = app.records.java_path;
  app.memory_text = std::to_string(app.records.memory_mb);
}

void break_saving(App& app, const std::filesystem::path& scratch) {
  // No folder can be created below a regular file.
  write_file(scratch / "blocked", "a file, not a folder");
  app.data_dir = scratch / "blocked" / "data";
}

ManifestVersion official_version(const std::string& id) {
  return ManifestVersion{id, "https://piston-meta.mojang.com/v1/packages/" + id + ".json",
                         "0123456789abcdef0123456789abcdef01234567", "release"};
}

}  // namespace zenvar::testing

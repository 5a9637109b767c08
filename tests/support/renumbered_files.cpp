#include "support/renumbered_files.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace zenvar::testing {
namespace {

namespace fs = std::filesystem;

using Numbers = std::map<fs::path, ino_t>;

// The numbers of the regular files under the folder, by their path relative to it.
Numbers file_numbers(const fs::path& folder) {
  Numbers numbers;
  std::error_code error;
  for (fs::recursive_directory_iterator item(folder, error), end; !error && item != end; item.increment(error)) {
    struct stat info {};
    if (::lstat(item->path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      numbers[fs::relative(item->path(), folder)] = info.st_ino;
    }
  }
  return numbers;
}

bool copy_all(const fs::path& from, const fs::path& to) {
  std::vector<std::string> arguments{"cp", "-a", "--", from.string(), to.string()};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  if (::posix_spawnp(&child, "cp", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void renumber_files(const fs::path& folder) {
  const Numbers before = file_numbers(folder);
  std::vector<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  for (const fs::path& entry : entries) {
    const fs::path copy = folder / (entry.filename().string() + ".renumbered");
    ASSERT_TRUE(copy_all(entry, copy)) << "cp -a " << entry;
    fs::remove_all(entry);
    fs::rename(copy, entry);
  }
  for (const auto& [name, number] : file_numbers(folder)) {
    const auto old = before.find(name);
    EXPECT_TRUE(old == before.end() || old->second != number) << name << " kept its number";
  }
}

}  // namespace zenvar::testing

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zenvar::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

// Sets (or, with no value, removes) an environment variable for the guard's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Writes a file (creating its folder) for a test's setup.
void write_file(const std::filesystem::path& path, const std::string& content);
std::string read_file_text(const std::filesystem::path& path);

// The names in a folder, sorted, links and folders among them and nothing followed; none for a
// folder that is not there. A folder that cannot be listed throws, naming it.
std::vector<std::string> folder_names(const std::filesystem::path& folder);
// Every path below a folder, relative to it and sorted; links are listed, not entered.
std::vector<std::string> folder_tree(const std::filesystem::path& folder);

}  // namespace zenvar::testing

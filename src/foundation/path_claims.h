#pragma once

// The paths that running operations of this launcher hold: a staging folder while its install
// runs, the destination of a download while its file is brought in. Another operation waits for
// a held destination instead of racing it, and a clean-up of leftovers passes over what is held.
// Process-wide; other launchers are kept out of the data folder by its lock.

#include <filesystem>

namespace zenvar {

// Holds one path until it goes out of scope.
class PathClaim {
 public:
  PathClaim(PathClaim&& other) noexcept;
  PathClaim& operator=(PathClaim&&) = delete;
  PathClaim(const PathClaim&) = delete;
  ~PathClaim();

 private:
  friend PathClaim claim_path(const std::filesystem::path& path);
  explicit PathClaim(std::filesystem::path path);

  std::filesystem::path path_;  // empty once moved from
};

// Waits until no other operation holds the path, then holds it.
PathClaim claim_path(const std::filesystem::path& path);

// True while an operation holds the path.
bool path_claimed(const std::filesystem::path& path);

}  // namespace zenvar

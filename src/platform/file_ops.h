#pragma once

#include <filesystem>
#include <optional>

#include "foundation/error.h"

namespace zenvar::platform {

// Renames `from` to `to` in one step, failing (with the system's "File exists") instead of
// replacing an existing `to`. Where the file system refuses the no-replace rename flag (NFS,
// eCryptfs, some FUSE file systems), a file is published by a hard link to `to` (which fails
// when `to` exists, like the flag) and the removal of `from`; where hard links are refused too
// (and always for a folder), by a plain rename once `to` was seen to be absent, which is only
// done when both lie in the same folder.
Status rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes everything written to the file system that holds `path` durable (syncfs); where that
// call is refused, the whole system's writes are flushed (sync). Fails only when the path
// cannot be opened or the file system reports a write error.
Status sync_file_system(const std::filesystem::path& path);

// An exclusive lock over a whole file, held while the object lives (flock). The file is created
// when missing. Trying a lock that another holder has fails at once.
class FileLock {
 public:
  static Result<FileLock> try_exclusive(const std::filesystem::path& file);
  // Opens (creating, never truncating) and tries the lock without waiting. An error when the
  // file cannot be opened; nothing when the lock was not taken, whatever the reason.
  static Result<std::optional<FileLock>> open_and_try_exclusive(const std::filesystem::path& file);
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace zenvar::platform

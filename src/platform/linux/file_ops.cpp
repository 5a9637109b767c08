#include "platform/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zenvar::platform {

Status rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return std::unexpected(Error::from_errno(errno));
  // A file system or kernel without the flag: a file is linked under its new name (which fails
  // when the name is taken) and its old name dropped; a folder is renamed after making sure the
  // name is free.
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0) return std::unexpected(Error::from_errno(errno));
  if (!S_ISDIR(info.st_mode)) {
    if (::link(from.c_str(), to.c_str()) != 0) return std::unexpected(Error::from_errno(errno));
    if (::unlink(from.c_str()) != 0) return std::unexpected(Error::from_errno(errno));
    return {};
  }
  if (::lstat(to.c_str(), &info) == 0) return std::unexpected(Error::from_errno(EEXIST));
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(Error::from_errno(errno));
  return {};
}

Result<FileLock> FileLock::try_exclusive(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return std::unexpected(Error::from_errno(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(Error::from_errno(error));
  }
  return FileLock(fd);
}

Result<std::optional<FileLock>> FileLock::open_and_try_exclusive(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return std::unexpected(Error::from_errno(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::optional<FileLock>();
  }
  return std::optional<FileLock>(FileLock(fd));
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace zenvar::platform

#include "platform/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zenvar::platform {
namespace {

std::error_code system_code(int error) { return std::error_code(error, std::system_category()); }

std::unexpected<std::error_code> system_error(int error) { return std::unexpected(system_code(error)); }

// The answers of file systems that do not know rename flags: the NFS client, eCryptfs, FUSE file
// systems without that support, older kernels.
bool refuses_rename_flags(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// The last resort where neither rename flags nor hard links exist: a plain rename, which would
// replace an existing target, is only made after the target was seen to be absent. Only another
// writer of the target's folder can come in between; the launcher's own writers of a folder
// take turns (the data folder's lock, the mod manifests' lock).
FileStatus rename_after_existence_check(const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return system_error(EEXIST);
  if (errno != ENOENT) return system_error(errno);
  if (::rename(from.c_str(), to.c_str()) != 0) return system_error(errno);
  return {};
}

}  // namespace

bool refuses_hard_links(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL || error == EMLINK;
}

FileStatus rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int refused = errno;
  if (!refuses_rename_flags(refused)) return system_error(refused);

  // A hard link fails with "File exists" when the target exists, just as the flag does.
  if (::link(from.c_str(), to.c_str()) == 0) {
    // The target holds the content now; a temporary name that cannot be removed only stays
    // behind beside it, which every caller's listing passes over.
    static_cast<void>(::unlink(from.c_str()));
    return {};
  }
  const int link_error = errno;
  if (!refuses_hard_links(link_error)) return system_error(link_error);
  return rename_after_existence_check(from, to);
}

FileStatus sync_file_system(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return system_error(errno);
  int result = ::syncfs(fd);
  const int error = errno;
  ::close(fd);
  if (result != 0 && (error == ENOSYS || error == EINVAL)) {
    ::sync();
    result = 0;
  }
  if (result != 0) return system_error(error);
  return {};
}

std::expected<FileLock, LockFailure> FileLock::try_exclusive(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return std::unexpected(LockFailure{LockFailure::Reason::OpenFailed, system_code(errno)});
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    const auto reason = error == EWOULDBLOCK ? LockFailure::Reason::HeldElsewhere : LockFailure::Reason::Refused;
    return std::unexpected(LockFailure{reason, system_code(error)});
  }
  return FileLock(fd);
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace zenvar::platform

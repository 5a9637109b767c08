#include "platform/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>
#include <vector>

#include "foundation/safe_open.h"

namespace zenvar::platform {
namespace {

std::error_code system_code(int error) { return std::error_code(error, std::system_category()); }

std::unexpected<std::error_code> system_error(int error) { return std::unexpected(system_code(error)); }

// The answers of file systems that do not know rename flags: the NFS client, eCryptfs, FUSE file
// systems without that support, older kernels.
bool refuses_rename_flags(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

constexpr std::size_t kCopyPieceBytes = 256 * 1024;

FileIdentity identity_of(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// Reads up to `buffer`'s size, retrying an interrupted read; gives the count, 0 at the end.
std::expected<std::size_t, int> read_some(int fd, std::span<char> buffer) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(errno);
  }
}

std::filesystem::path folder_of(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Makes a folder's entries durable. File systems that keep no folder state to sync refuse it,
// and a folder that may be written but not read cannot be opened for it: neither costs the move.
int sync_folder_entries(const std::filesystem::path& folder) {
  UniqueFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (opened.get() < 0) return errno == EACCES ? 0 : errno;
  if (::fsync(opened.get()) != 0 && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  return 0;
}

// Whether `prefix`'s content is all of `whole`'s or its start.
bool content_starts(int whole, int prefix) {
  std::vector<char> expected(kCopyPieceBytes);
  std::vector<char> found(kCopyPieceBytes);
  for (;;) {
    const auto got = read_some(prefix, found);
    if (!got) return false;
    if (*got == 0) return true;
    std::size_t filled = 0;
    while (filled < *got) {
      const auto more = read_some(whole, std::span(expected.data() + filled, *got - filled));
      if (!more || *more == 0) return false;
      filled += *more;
    }
    if (!std::equal(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(*got), expected.begin())) return false;
  }
}

// Copies everything `from` holds into `to` and makes it durable; gives the system's error, or 0.
// `written` counts the bytes that went into `to`, a failure's included.
int copy_content(int from, int to, std::uint64_t& written) {
  std::vector<char> buffer(kCopyPieceBytes);
  for (;;) {
    const auto got = read_some(from, buffer);
    if (!got) return got.error();
    if (*got == 0) break;
    for (std::span<const char> rest(buffer.data(), *got); !rest.empty();) {
      const ssize_t put = ::write(to, rest.data(), rest.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      written += static_cast<std::uint64_t>(put);
      rest = rest.subspan(static_cast<std::size_t>(put));
    }
  }
  return ::fsync(to) != 0 ? errno : 0;
}

// Whether the file under `to` is still the copy that a move made: the file of its identity,
// holding exactly the `written` bytes that the copy wrote into it, which are the start of the
// source. Identity alone does not prove it: a FUSE file system, or one mounted again, can give
// the copy's number to a file that another program put there since.
bool holds_own_copy(const std::filesystem::path& to, const FileIdentity& made, int source, std::uint64_t written) {
  UniqueFd found(::open(to.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat info {};
  if (found.get() < 0 || ::fstat(found.get(), &info) != 0 || !S_ISREG(info.st_mode) || identity_of(info) != made ||
      static_cast<std::uint64_t>(info.st_size) != written) {
    return false;
  }
  return ::lseek(source, 0, SEEK_SET) == 0 && content_starts(source, found.get());
}

// A file moved where neither rename flags nor hard links exist. No plain rename is used: it
// would replace whatever another program (a sync client, a player's file manager) put at the
// target after a check. Instead the target is created exclusively, which fails on any existing
// name, a link included, as the flag does; the content is copied into it and made durable with
// its name, and only then does the source go, its removal made durable as well: otherwise a power
// cut could bring the source back beside its finished copy. Whatever stops this half way leaves
// the source whole and at most a copy of its start under the target's name (copy_left_by_move).
FileStatus move_file_by_copy(const std::filesystem::path& from, const std::filesystem::path& to,
                             const CopyCreated& copy_created) {
  UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (source.get() < 0) return system_error(errno);
  struct stat source_info {};
  if (::fstat(source.get(), &source_info) != 0) return system_error(errno);
  // A FIFO, a socket or a device cannot be copied as content.
  if (!S_ISREG(source_info.st_mode)) return system_error(EOPNOTSUPP);

  const mode_t mode = source_info.st_mode & 07777;
  UniqueFd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (target.get() < 0) return system_error(errno);
  struct stat target_info {};
  if (::fstat(target.get(), &target_info) != 0) return system_error(errno);
  const FileIdentity made = identity_of(target_info);
  std::uint64_t written = 0;
  // Our own copy goes on every failure, never a file that has taken its name since.
  const auto undo = [&](int error) {
    if (holds_own_copy(to, made, source.get(), written)) static_cast<void>(::unlink(to.c_str()));
    return system_error(error);
  };
  // The copy is held open to the end: a file system may give a freed number to the next file
  // made, so a copy that another program replaced after it was closed could otherwise come back
  // under its number and pass for it. A second descriptor keeps it, and the close of the first
  // still reports the errors of the writes.
  const UniqueFd held(::fcntl(target.get(), F_DUPFD_CLOEXEC, 0));
  if (held.get() < 0) return undo(errno);

  if (copy_created) {
    if (auto told = copy_created(made); !told) return undo(told.error().value());
  }
  if (const int error = copy_content(source.get(), target.get(), written); error != 0) return undo(error);
  // The moved file keeps its times, as a rename keeps them; a file system that cannot set them
  // still holds the content.
  const timespec times[2] = {source_info.st_atim, source_info.st_mtim};
  static_cast<void>(::futimens(target.get(), times));
  if (const std::error_code closed = target.close()) return undo(closed.value());
  if (const int error = sync_folder_entries(folder_of(to)); error != 0) return undo(error);
  // A file that another program has put at the name since is its own: the source stays.
  if (regular_file_identity(to) != made) return system_error(EEXIST);
  if (::unlink(from.c_str()) != 0) return undo(errno);
  // The move is made: a source folder that cannot be synced only leaves the source to come back
  // after a power cut beside its whole copy, which the caller's recovery finishes.
  static_cast<void>(sync_folder_entries(folder_of(from)));
  return {};
}

// A folder moved where the flag is refused: a folder can never be hard linked. The kernel's
// rename never replaces a file or a folder that holds anything (ENOTDIR, ENOTEMPTY), so of what
// another program could put at the name after the check only an empty folder, which holds
// nothing to lose, could be taken over.
FileStatus rename_folder_after_existence_check(const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) return system_error(EEXIST);
  if (errno != ENOENT) return system_error(errno);
  if (::rename(from.c_str(), to.c_str()) != 0) return system_error(errno == ENOTEMPTY ? EEXIST : errno);
  return {};
}

}  // namespace

bool refuses_hard_links(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL || error == EMLINK;
}

std::optional<FileIdentity> regular_file_identity(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return identity_of(info);
}

FileStatus rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                             const CopyCreated& copy_created) {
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
  // A folder is never hard linked (EPERM): it is moved by the kernel's rename.
  struct stat source_info {};
  if (::lstat(from.c_str(), &source_info) == 0 && S_ISDIR(source_info.st_mode)) {
    return rename_folder_after_existence_check(from, to);
  }
  if (!refuses_hard_links(link_error)) return system_error(link_error);
  return move_file_by_copy(from, to, copy_created);
}

CopyLeft copy_left_by_move(const std::filesystem::path& from, const std::filesystem::path& to) {
  UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  UniqueFd copy(::open(to.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat source_info {};
  struct stat copy_info {};
  if (source.get() < 0 || copy.get() < 0 || ::fstat(source.get(), &source_info) != 0 ||
      ::fstat(copy.get(), &copy_info) != 0) {
    return CopyLeft::None;
  }
  if (!S_ISREG(source_info.st_mode) || !S_ISREG(copy_info.st_mode) || copy_info.st_size > source_info.st_size) {
    return CopyLeft::None;
  }
  // Two names of one file are a hard link, never a copy.
  if (identity_of(source_info) == identity_of(copy_info)) return CopyLeft::None;
  if (!content_starts(source.get(), copy.get())) return CopyLeft::None;
  return copy_info.st_size == source_info.st_size ? CopyLeft::Whole : CopyLeft::Start;
}

bool is_copy_left_by_move(const std::filesystem::path& from, const std::filesystem::path& to) {
  return copy_left_by_move(from, to) != CopyLeft::None;
}

FileStatus undo_interrupted_move(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!is_copy_left_by_move(from, to)) return {};
  if (::unlink(to.c_str()) != 0 && errno != ENOENT) return system_error(errno);
  return {};
}

FileStatus sync_folder(const std::filesystem::path& folder) {
  if (const int error = sync_folder_entries(folder); error != 0) return system_error(error);
  return {};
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

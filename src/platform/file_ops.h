#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

namespace zenvar::platform {

// A file operation's outcome: nothing, or the system's error, which the caller reports with the
// path it concerns.
using FileStatus = std::expected<void, std::error_code>;

// Whether link() failed because the file system makes no hard links (FAT and exFAT drives, some
// FUSE and network file systems: EPERM, EOPNOTSUPP, ENOSYS, EINVAL), because the file has as
// many names as its file system allows (EMLINK), or because the name given is a folder's. A
// caller that wanted a second name for a file then moves the file instead; any other failure is
// a failure.
bool refuses_hard_links(int error);

// Which file a name gives: its file system and its number there. Two names of one file give the
// same identity; a copy has its own.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the regular file at `path`, the name itself (no link followed); none for
// anything else or nothing.
std::optional<FileIdentity> regular_file_identity(const std::filesystem::path& path);

// Told the identity of the copy that a move by copy has just created under the target's name,
// before any content goes into it: a caller that keeps a record of its moves writes it down, so
// that what a stopped move leaves can later be told from anybody else's file. A failure stops
// the move, which then removes its copy.
using CopyCreated = std::function<FileStatus(const FileIdentity& copy)>;

// Moves `from` to `to`, failing (with EEXIST) instead of replacing an existing `to`. A rename
// with the no-replace flag does it in one step. Where the file system refuses that flag (NFS,
// eCryptfs, some FUSE file systems), a file is published by a hard link to `to` (which fails
// when `to` exists, like the flag) and the removal of `from`. Where hard links are refused too
// (exFAT through FUSE), a file's content is copied into `to`, created exclusively (and
// `copy_created` told of it), made durable, and only then is `from` removed, that removal made
// durable too: a move stopped half way leaves `from` whole beside a copy of its start (all of it
// included), and a failure removes its own copy. A folder, which no file system hard links, is
// renamed by the kernel's rename once `to` was seen to be absent; that rename never replaces a
// file or a folder that holds anything.
FileStatus rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                             const CopyCreated& copy_created = {});

// What `to` holds of the file `from`, as a move by copy stopped before `from` was removed would
// leave it: nothing of it (another file, a link, a folder, a second name of `from` itself, or no
// file), the start of its content (an empty file included), or all of it. Content alone never
// says whose a file is: a caller acts on this only where its own record says that such a move
// was under way.
enum class CopyLeft : std::uint8_t { None, Start, Whole };
CopyLeft copy_left_by_move(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether `to` holds the start of `from` or all of it (copy_left_by_move).
bool is_copy_left_by_move(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes `to` when is_copy_left_by_move holds, so that `from` alone holds the file again, as
// before the move; anything else at `to` is left as it is. Only for a caller whose record says
// that such a move was under way.
FileStatus undo_interrupted_move(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes a folder's entries (names made, moved or removed in it) durable. A file system that keeps
// no folder state to sync, and a folder that may be written but not read, pass.
FileStatus sync_folder(const std::filesystem::path& folder);

// Makes everything written to the file system that holds `path` durable (syncfs); where that
// call is refused, the whole system's writes are flushed (sync). Fails only when the path
// cannot be opened or the file system reports a write error.
FileStatus sync_file_system(const std::filesystem::path& path);

// Why an exclusive lock was not taken. Only `HeldElsewhere` means that another holder has the
// file locked; a file system can also refuse the lock call itself (ENOLCK on NFS without its lock
// service, EIO), which says nothing about other holders.
struct LockFailure {
  enum class Reason : std::uint8_t {
    OpenFailed,     // the file could not be opened or created
    HeldElsewhere,  // another open file holds the lock (EWOULDBLOCK)
    Refused,        // the lock call failed for another reason
  };
  Reason reason;
  std::error_code error;  // the system's own error
};

// An exclusive lock over a whole file, held while the object lives (flock). The file is created
// when missing and never truncated. Trying a lock that another holder has fails at once.
class FileLock {
 public:
  static std::expected<FileLock, LockFailure> try_exclusive(const std::filesystem::path& file);
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace zenvar::platform

#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zenvar {

// Owns an open file descriptor and closes it when dropped.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  // Closes now and reports the system's error, which a writer must not ignore.
  std::error_code close();

 private:
  int fd_ = -1;
};

template <class T>
using SysResult = std::expected<T, std::error_code>;

// Opens a folder that the caller chose; links on its path are followed.
SysResult<UniqueFd> open_folder(const std::filesystem::path& folder);

// Opens the folder reached from `base` through `components` (plain names: no separator, not
// "." or ".."), one component at a time, creating each missing one. A component that exists
// as anything but a real folder, a symbolic link included, fails with the system's error, so
// the walk can never leave `base`.
SysResult<UniqueFd> open_or_create_folders_at(int base, std::span<const std::string> components);

// Creates the file `name` (a plain name) in the folder `parent` afresh and opens it for
// writing. An existing entry of that name that is not a folder (a file, a symbolic link) is
// removed first, then the file is created exclusively without following links, so the write
// can never reach another file through a link or a second hard link.
SysResult<UniqueFd> create_new_file_at(int parent, const std::string& name);

// What a walk of the disk sees in a folder: folders and regular files, and everything else (a
// symbolic link, a FIFO, a socket, a device) as Other, which the launcher never reads through.
enum class EntryKind { Folder, File, Other };

struct FolderEntry {
  std::string name;  // the name as the disk holds it: any bytes but "/" and NUL
  EntryKind kind;    // of the entry itself, never of what a link points to
};

// The entries of an open folder, without "." and "..", in the order the disk lists them.
SysResult<std::vector<FolderEntry>> list_folder_at(int folder);

// Opens the folder `name` (a plain name) in `parent`; a symbolic link there fails (ELOOP or
// ENOTDIR), as does anything else that is no folder.
SysResult<UniqueFd> open_subfolder_at(int parent, const std::string& name);

// Opens the folder reached from `base` through a relative path of plain names joined by "/",
// one name at a time, never following a link; an empty path opens `base` again. A name that is
// empty, "." or ".." fails with EINVAL, so the walk never leaves `base`.
SysResult<UniqueFd> open_folders_below(int base, std::string_view relative);

// Opens the regular file `name` in `parent` for reading, neither following a link nor waiting
// on a FIFO; a link or any special file fails with ELOOP, a folder with EISDIR.
SysResult<UniqueFd> open_regular_file_at(int parent, const std::string& name);

// The same for a file reached from `base` through a relative path of plain names joined by "/".
SysResult<UniqueFd> open_regular_file_below(int base, std::string_view relative);

}  // namespace zenvar

#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace zenvar::platform {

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

}  // namespace zenvar::platform

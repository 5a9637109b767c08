/*
 * Walks and creates folders below an already open one, component by component, and makes new files
 * there, refusing symbolic links instead of following them. UniqueFd owns the descriptors along
 * the way, and failures carry the errno of the failing call.
 */
#include "platform/safe_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zenvar::platform {
namespace {

std::unexpected<std::error_code> last_error() { return std::unexpected(std::error_code(errno, std::generic_category())); }

int open_folder_at(int base, const char* name) {
  int fd;
  do {
    fd = ::openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

// Forgets the number even when closing fails: Linux has usually released it by then, so a second
// close could hit an unrelated descriptor.
std::error_code UniqueFd::close() {
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

// Unlike open_folder_at, follows symbolic links in the path.
SysResult<UniqueFd> open_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  return UniqueFd(fd);
}

SysResult<UniqueFd> open_or_create_folders_at(int base, std::span<const std::string> components) {
  // A duplicate leaves `base` open for the caller; with no components it is the result.
  UniqueFd current(::dup(base));
  if (current.get() < 0) return last_error();
  for (const std::string& name : components) {
    int fd = open_folder_at(current.get(), name.c_str());
    if (fd < 0 && errno == ENOENT) {
      // Another writer may create it in between; the open after mkdir decides either way.
      if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return last_error();
      fd = open_folder_at(current.get(), name.c_str());
    }
    if (fd < 0) return last_error();
    // Closes the parent just walked through.
    current = UniqueFd(fd);
  }
  return current;
}

SysResult<UniqueFd> create_new_file_at(int parent, const std::string& name) {
  // Unlinking removes a link itself, not its target; O_EXCL then fails with EEXIST if the name
  // reappears in between.
  if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT) return last_error();
  int fd;
  do {
    fd = ::openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_error();
  return UniqueFd(fd);
}

}  // namespace zenvar::platform

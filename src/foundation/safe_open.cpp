/*
 * Opens, creates and lists files and folders relative to an already open folder descriptor, so
 * that a path is walked one name at a time and a link met on the way is refused instead of
 * followed. Each step opens the next folder from the descriptor of the previous one, which is
 * closed once replaced. Descriptors travel in UniqueFd, and failures come back as error codes
 * taken from errno. The functions ending in "below" check their names themselves; those taking a
 * single name or a list of components rely on the caller for that.
 */
#include "foundation/safe_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace zenvar {
namespace {

// Must be called directly after the failing system call, before anything else can change errno.
std::unexpected<std::error_code> last_error() { return std::unexpected(std::error_code(errno, std::generic_category())); }

int open_folder_at(int base, const char* name) {
  int fd;
  do {
    // O_NOFOLLOW covers only the last component of a path, which is why callers pass a single name
    // here.
    fd = ::openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

EntryKind kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::Folder;
  if (S_ISREG(mode)) return EntryKind::File;
  return EntryKind::Other;
}

// A name that stays in its folder: not empty, not "." or "..", no "/" or NUL.
bool is_plain_name(std::string_view name) {
  // The explicit length 2 keeps the NUL in the search set; without it the literal would end after
  // "/".
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// The folder part of a relative path and its last name.
std::pair<std::string_view, std::string> split_last(std::string_view relative) {
  const std::size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return {{}, std::string(relative)};
  return {relative.substr(0, slash), std::string(relative.substr(slash + 1))};
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // The old descriptor is closed first and the source is left at -1, so exactly one object
    // closes each descriptor.
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

std::error_code UniqueFd::close() {
  const int result = ::close(fd_);
  // Forgotten even when close reports an error, so the destructor cannot close the same number
  // again after it has been reused for another file.
  fd_ = -1;
  return result == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

SysResult<UniqueFd> open_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  return UniqueFd(fd);
}

SysResult<UniqueFd> open_or_create_folders_at(int base, std::span<const std::string> components) {
  UniqueFd current(::dup(base));
  if (current.get() < 0) return last_error();
  for (const std::string& name : components) {
    int fd = open_folder_at(current.get(), name.c_str());
    // Only a missing name leads to creation. A link or a plain file gives a different error and
    // ends the walk below.
    if (fd < 0 && errno == ENOENT) {
      // Another writer may create it in between; the open after mkdir decides either way.
      if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return last_error();
      fd = open_folder_at(current.get(), name.c_str());
    }
    if (fd < 0) return last_error();
    current = UniqueFd(fd);
  }
  return current;
}

SysResult<UniqueFd> create_new_file_at(int parent, const std::string& name) {
  // With flags 0 this removes files and links but not folders, so a folder of that name ends the
  // call with an error. A name that does not exist is fine.
  if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT) return last_error();
  int fd;
  do {
    // O_EXCL makes the open fail if an entry reappears after the removal, instead of writing into
    // it.
    fd = ::openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_error();
  return UniqueFd(fd);
}

SysResult<std::vector<FolderEntry>> list_folder_at(int folder) {
  // The listing reads through a descriptor of its own, which closedir closes.
  const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (listing < 0) return last_error();
  DIR* stream = ::fdopendir(listing);
  if (stream == nullptr) {
    // Saved first, since the close that follows may overwrite errno.
    const int error = errno;
    ::close(listing);
    return std::unexpected(std::error_code(error, std::generic_category()));
  }
  ::rewinddir(stream);
  std::vector<FolderEntry> entries;
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno that was cleared
    // beforehand tells the two apart.
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    // Examines the entry itself, so a link to a folder is listed as Other. A failure ends the
    // listing, and the entries gathered so far are not returned.
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      error = errno;
      break;
    }
    entries.push_back({std::string(name), kind_of(info.st_mode)});
  }
  ::closedir(stream);
  if (error != 0) return std::unexpected(std::error_code(error, std::generic_category()));
  return entries;
}

SysResult<UniqueFd> open_subfolder_at(int parent, const std::string& name) {
  const int fd = open_folder_at(parent, name.c_str());
  if (fd < 0) return last_error();
  return UniqueFd(fd);
}

SysResult<UniqueFd> open_folders_below(int base, std::string_view relative) {
  UniqueFd current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
  if (current.get() < 0) return last_error();
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view name = relative.substr(start, end - start);
    if (!is_plain_name(name)) return std::unexpected(std::error_code(EINVAL, std::generic_category()));
    auto next = open_subfolder_at(current.get(), std::string(name));
    if (!next) return next;
    current = std::move(*next);
    // For "mods/a" the first round opens "mods" and moves start from 0 to 5, and the second opens
    // "a" inside it. In "mods//a" the name found at 5 is empty and gives EINVAL.
    start = end + 1;
  }
  return current;
}

SysResult<UniqueFd> open_regular_file_at(int parent, const std::string& name) {
  int fd;
  do {
    // O_NONBLOCK lets the open of a FIFO return at once, so that the type check below can refuse
    // it.
    fd = ::openat(parent, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_error();
  UniqueFd file(fd);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return last_error();
  if (S_ISDIR(info.st_mode)) return std::unexpected(std::error_code(EISDIR, std::generic_category()));
  if (!S_ISREG(info.st_mode)) return std::unexpected(std::error_code(ELOOP, std::generic_category()));
  return file;
}

SysResult<UniqueFd> open_regular_file_below(int base, std::string_view relative) {
  // "a/b/c.txt" splits into "a/b" and "c.txt"; a bare "c.txt" has an empty folder part, and the
  // file is opened directly in base.
  const auto [folder_part, name] = split_last(relative);
  if (!is_plain_name(name)) return std::unexpected(std::error_code(EINVAL, std::generic_category()));
  auto folder = open_folders_below(base, folder_part);
  if (!folder) return std::unexpected(folder.error());
  return open_regular_file_at(folder->get(), name);
}

}  // namespace zenvar

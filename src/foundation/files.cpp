#include "foundation/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "foundation/safe_open.h"
#include "foundation/text.h"
#include "foundation/uuid.h"

namespace zenvar {
namespace {

constexpr std::string_view kUnsafeRelativePath = "Geçersiz indirme yolu";
constexpr mode_t kPublicFileMode = 0666;  // narrowed by the umask
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateFolderMode = 0700;

// A path as a message shows it.
std::string shown(const std::filesystem::path& path) { return decode_lossy(path.native()); }

// The target's name with its extension replaced by a random UUID and ".tmp"; a name too long to
// take that suffix within the file system's limit of 255 bytes a name is shortened first.
std::filesystem::path temporary_path_for(const std::filesystem::path& target) {
  constexpr std::size_t kMaxNameBytes = 255;
  const std::string suffix = "." + Uuid::random_v4().to_string() + ".tmp";
  std::string name = target.stem().native();
  if (name.size() > kMaxNameBytes - suffix.size()) name.resize(kMaxNameBytes - suffix.size());
  return target.parent_path() / (name + suffix);
}

// Writes, syncs and closes the temporary file, then renames it over the target.
Status write_and_publish(const std::filesystem::path& temporary, const std::filesystem::path& target,
                         std::string_view content, mode_t mode) {
  UniqueFd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode));
  if (file.get() < 0) return std::unexpected(file_error(errno, temporary));
  if (mode != kPublicFileMode && ::fchmod(file.get(), mode) != 0) return std::unexpected(file_error(errno, temporary));
  if (auto written = write_all(file.get(), content, temporary); !written) return written;
  if (::fsync(file.get()) != 0) return std::unexpected(file_error(errno, temporary));
  if (const std::error_code closed = file.close()) return std::unexpected(file_error(closed, temporary));
  if (::rename(temporary.c_str(), target.c_str()) != 0) return std::unexpected(file_error(errno, target));
  return {};
}

Status replace_with_temporary(const std::filesystem::path& target, std::string_view content, mode_t mode) {
  const std::filesystem::path temporary = temporary_path_for(target);
  Status result = write_and_publish(temporary, target, content, mode);
  if (!result) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  }
  return result;
}

// The first name on the way to `folder` that is a symbolic link to nothing that exists.
std::optional<std::filesystem::path> dangling_link_on_the_way(const std::filesystem::path& folder) {
  std::filesystem::path walked;
  for (const std::filesystem::path& name : folder) {
    walked /= name;
    struct stat info {};
    if (::lstat(walked.c_str(), &info) != 0) return std::nullopt;
    if (S_ISLNK(info.st_mode) && ::stat(walked.c_str(), &info) != 0 && errno == ENOENT) return walked;
  }
  return std::nullopt;
}

// Why a folder could not be made. Where a name on the way exists that is no folder, the system
// says "File exists": said instead is what is there, a link that points nowhere, or a file.
Error folder_creation_error(int error_number, const std::filesystem::path& folder) {
  if (error_number != EEXIST) return file_error(error_number, folder);
  if (const auto link = dangling_link_on_the_way(folder)) {
    return Error(fmt::format("Klasör olması gereken yerde hiçbir yeri göstermeyen bir bağlantı var: {}", shown(*link)));
  }
  std::error_code unknown;
  if (!std::filesystem::is_directory(folder, unknown) && !unknown) return file_error(ENOTDIR, folder);
  return file_error(error_number, folder);
}

// Each missing folder of the path, outermost first, made readable by its owner only.
Status create_private_folders(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) return {};
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    if (auto parent = create_private_folders(folder.parent_path()); !parent) return parent;
  }
  if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0) {
    const int made = errno;
    std::error_code unknown;
    // Another writer may have made it meanwhile; anything else of that name is no folder.
    if (made != EEXIST || !std::filesystem::is_directory(folder, unknown)) {
      return std::unexpected(folder_creation_error(made, folder));
    }
  }
  return {};
}

}  // namespace

Result<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes, FollowLinks links) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == FollowLinks::No ? O_NOFOLLOW : 0);
  UniqueFd file(::open(path.c_str(), flags));
  if (file.get() < 0) return std::unexpected(file_error(errno, path));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return std::unexpected(file_error(errno, path));
  if (S_ISDIR(info.st_mode)) return std::unexpected(file_error(EISDIR, path));
  if (!S_ISREG(info.st_mode)) return fail(fmt::format("Dosya okunamadı; normal bir dosya değil: {}", shown(path)));
  const auto too_large = [&] { return fail(fmt::format("Dosya okunamadı; çok büyük: {}", shown(path))); };
  if (static_cast<std::uint64_t>(info.st_size) > max_bytes) return too_large();
  std::string content;
  if (info.st_size > 0) content.reserve(static_cast<std::size_t>(info.st_size));
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(file_error(errno, path));
    }
    if (got == 0) break;
    // A file that grows while it is read is bounded all the same.
    if (static_cast<std::size_t>(got) > max_bytes - content.size()) return too_large();
    content.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return content;
}

Error file_error(int error_number, const std::filesystem::path& path) {
  if (const auto failure = common_system_failure(error_number)) {
    return Error(fmt::format(fmt::runtime(failure->naming_path), shown(path)));
  }
  return Error(fmt::format("{}: {}", Error::from_errno(error_number).message(), shown(path)));
}

Error file_error(const std::error_code& code, const std::filesystem::path& path) {
  if (const int number = system_error_number(code); number != 0) return file_error(number, path);
  return Error(fmt::format("{}: {}", Error::from_error_code(code).message(), shown(path)));
}

Error rename_error(const std::error_code& code, const std::filesystem::path& from, const std::filesystem::path& to) {
  return file_error(code, code == std::errc::file_exists ? to : from);
}

Status write_all(int fd, std::string_view content, const std::filesystem::path& file) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(file_error(errno, file));
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Status create_folders(const std::filesystem::path& folder) {
  if (folder.empty()) return {};  // the working folder itself
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    const int number = system_error_number(error);
    return std::unexpected(number != 0 ? folder_creation_error(number, folder) : file_error(error, folder));
  }
  return {};
}

Status refuse_dangling_link_on_the_way(const std::filesystem::path& folder) {
  if (dangling_link_on_the_way(folder)) return std::unexpected(folder_creation_error(EEXIST, folder));
  return {};
}

std::vector<std::filesystem::directory_entry> folder_entries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::directory_entry> entries;
  std::error_code error;
  std::filesystem::directory_iterator items(folder, error);
  for (; !error && items != std::filesystem::directory_iterator(); items.increment(error)) entries.push_back(*items);
  return entries;
}

bool is_atomic_write_temporary(std::string_view name) {
  constexpr std::string_view kExtension = ".tmp";
  constexpr std::size_t kUuidLength = 36;
  if (!name.ends_with(kExtension) || name.size() < kExtension.size() + kUuidLength + 1) return false;
  name.remove_suffix(kExtension.size());
  return name[name.size() - kUuidLength - 1] == '.' && is_written_uuid(name.substr(name.size() - kUuidLength));
}

Status write_atomic(const std::filesystem::path& target, std::string_view content) {
  if (target.empty() || !target.has_relative_path()) return fail("Kayıt klasörü yok");
  if (auto created = create_folders(target.parent_path()); !created) return created;
  return replace_with_temporary(target, content, kPublicFileMode);
}

Status write_atomic_when_changed(const std::filesystem::path& target, std::string_view content) {
  if (auto existing = read_file(target, content.size()); existing && *existing == content) return {};
  return write_atomic(target, content);
}

Status write_atomic_private(const std::filesystem::path& target, std::string_view content) {
  if (target.empty() || !target.has_relative_path()) return fail("Kayıt klasörü yok");
  if (auto created = create_private_folders(target.parent_path()); !created) return created;
  return replace_with_temporary(target, content, kPrivateFileMode);
}

Result<std::filesystem::path> safe_join(const std::filesystem::path& base, std::string_view relative) {
  if (relative.find_first_of("\\:") != std::string_view::npos) return fail(std::string(kUnsafeRelativePath));
  if (relative.starts_with('/')) return fail(std::string(kUnsafeRelativePath));

  // The plain names of the path, joined by single separators: repeated separators count as one
  // and a "." inside the path is dropped, as the platform's component parser does.
  std::string cleaned;
  cleaned.reserve(relative.size());
  bool first = true;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view component = relative.substr(start, end - start);
    if (component == "..") return fail(std::string(kUnsafeRelativePath));
    // A "." is only dropped inside the path; leading, it would make the path start at the
    // current folder rather than at a plain name.
    if (component == "." && first) return fail(std::string(kUnsafeRelativePath));
    if (!component.empty() && component != ".") {
      if (!cleaned.empty()) cleaned.push_back('/');
      cleaned.append(component);
    }
    if (!component.empty()) first = false;
    start = end + 1;
  }
  return cleaned.empty() ? base : base / cleaned;
}

}  // namespace zenvar

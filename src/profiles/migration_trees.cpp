#include "profiles/migration_trees.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include "foundation/digest.h"
#include "foundation/text.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLinkMessage = "Veri göçü bağlantı/özel dosya nedeniyle durdu; eski klasör korunuyor: ";
constexpr const char* kFileChanged =
    "Göç sırasında kaynak dosya değişti; eski uygulama ve oyunu kapatıp yeniden deneyin.";
constexpr const char* kNotUtf8 = "Veri yolu UTF-8 biçimine çevrilemedi";
constexpr const char* kTopLevelLock = "launcher.lock";
constexpr std::size_t kReadSize = 65536;

std::unexpected<Error> system_error(int error_number) { return std::unexpected(Error::from_errno(error_number)); }

// The type of the entry itself, never of what a link points to. Only folders and regular files
// pass; every other kind is a link for the migration.
Result<fs::file_type> plain_entry_type(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (error) return std::unexpected(Error::from_error_code(error));
  if (status.type() != fs::file_type::directory && status.type() != fs::file_type::regular) {
    return std::unexpected(migration_link_error(path));
  }
  return status.type();
}

// Size and SHA-256 of one regular file, read in 64 KiB pieces. The size is the one the file
// system reported before reading; a file that grows or shrinks meanwhile is refused.
Result<Fingerprint> fingerprint_file(const fs::path& path, std::string relative) {
  struct stat before {};
  if (::lstat(path.c_str(), &before) != 0) return system_error(errno);
  if (!S_ISREG(before.st_mode)) return std::unexpected(migration_link_error(path));
  // No following a link and no waiting on a FIFO that may have taken the file's place.
  const platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ELOOP) return std::unexpected(migration_link_error(path));
    return system_error(errno);
  }
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0) return system_error(errno);
  if (!S_ISREG(opened.st_mode)) return std::unexpected(migration_link_error(path));

  Digest digest(DigestAlgorithm::Sha256);
  std::vector<char> buffer(kReadSize);
  std::uint64_t count = 0;
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    if (got == 0) break;
    digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    count += static_cast<std::uint64_t>(got);
  }
  const auto size = static_cast<std::uint64_t>(before.st_size);
  if (count != size) return fail(kFileChanged);
  return Fingerprint{std::move(relative), size, digest.finish()};
}

struct PendingFolder {
  fs::path path;
  std::string relative;  // empty for the root
};

}  // namespace

Error migration_link_error(const fs::path& path) { return Error(kLinkMessage + path.string()); }

Result<Tree> fingerprint_tree(const fs::path& root) {
  Tree tree;
  // Folders still to list; a work list instead of recursion, so depth costs no stack.
  std::vector<PendingFolder> pending{{root, {}}};
  while (!pending.empty()) {
    const PendingFolder folder = std::move(pending.back());
    pending.pop_back();
    if (auto type = plain_entry_type(folder.path); !type) return std::unexpected(type.error());

    std::error_code error;
    for (fs::directory_iterator entry(folder.path, error), end; !error && entry != end; entry.increment(error)) {
      const fs::path& path = entry->path();
      // On this system "/" is the only separator, so a name holds none and the relative path
      // is the names joined by "/".
      const std::string name = path.filename().native();
      if (!is_valid_utf8(name)) return fail(kNotUtf8);
      if (folder.relative.empty() && name == kTopLevelLock) continue;
      std::string relative = folder.relative.empty() ? name : folder.relative + "/" + name;

      auto type = plain_entry_type(path);
      if (!type) return std::unexpected(type.error());
      if (*type == fs::file_type::directory) {
        tree.directories.push_back(relative);
        pending.push_back({path, std::move(relative)});
      } else {
        auto fingerprint = fingerprint_file(path, std::move(relative));
        if (!fingerprint) return std::unexpected(fingerprint.error());
        tree.files.push_back(std::move(*fingerprint));
      }
    }
    if (error) return std::unexpected(Error::from_error_code(error));
  }
  // std::string orders by unsigned bytes, which is the order the receipt promises.
  std::stable_sort(tree.directories.begin(), tree.directories.end());
  std::stable_sort(tree.files.begin(), tree.files.end(),
                   [](const Fingerprint& a, const Fingerprint& b) { return a.path < b.path; });
  return tree;
}

bool trees_equal(const Tree& a, const Tree& b) {
  if (a.directories.size() != b.directories.size() || a.files.size() != b.files.size()) return false;
  for (std::size_t i = 0; i < a.directories.size(); ++i) {
    if (a.directories[i] != b.directories[i]) return false;
  }
  for (std::size_t i = 0; i < a.files.size(); ++i) {
    const Fingerprint& x = a.files[i];
    const Fingerprint& y = b.files[i];
    if (x.size != y.size || x.path != y.path || x.sha256 != y.sha256) return false;
  }
  return true;
}

Status write_migration_receipt(const platform::UniqueFd& file, const MigrationReceipt& receipt) {
  auto text = json::dump_checked(write_json(receipt), json::Form::Pretty);
  if (!text) return std::unexpected(text.error());
  std::string_view rest = *text;
  while (!rest.empty()) {
    const ssize_t written = ::write(file.get(), rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(file.get()) != 0) return system_error(errno);
  return {};
}

}  // namespace zenvar

#include "profiles/migration_trees.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "foundation/digest.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileChanged =
    "Göç sırasında kaynak dosya değişti; eski uygulama ve oyunu kapatıp yeniden deneyin.";
constexpr const char* kTopLevelLock = "launcher.lock";
constexpr std::size_t kReadSize = 65536;

std::string shown(const fs::path& path) { return decode_lossy(path.native()); }

std::unexpected<Error> unreadable_folder(const fs::path& path, const std::error_code& error) {
  return fail(fmt::format("Göç edilecek klasör okunamadı: {}", shown(path)), Error::from_error_code(error));
}

std::unexpected<Error> unreadable_file(const fs::path& path, const Error& cause) {
  return fail(fmt::format("Göç edilecek dosya okunamadı: {}", shown(path)), cause);
}

// Size and SHA-256 of one regular file of the open folder, read in 64 KiB pieces. The size is
// the one the file system reported when it was opened; a file that grows or shrinks meanwhile
// is refused.
Result<Fingerprint> fingerprint_file(int folder, const std::string& name, const fs::path& path,
                                     std::string relative) {
  // No following a link and no waiting on a FIFO that may have taken the file's place.
  auto file = open_regular_file_at(folder, name);
  if (!file) {
    if (file.error().value() == ELOOP) return std::unexpected(migration_link_error(path));
    return unreadable_file(path, Error::from_error_code(file.error()));
  }
  struct stat opened {};
  if (::fstat(file->get(), &opened) != 0) return unreadable_file(path, Error::from_errno(errno));

  Digest digest(DigestAlgorithm::Sha256);
  std::vector<char> buffer(kReadSize);
  std::uint64_t count = 0;
  for (;;) {
    const ssize_t got = ::read(file->get(), buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return unreadable_file(path, Error::from_errno(errno));
    }
    if (got == 0) break;
    digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    count += static_cast<std::uint64_t>(got);
  }
  const auto size = static_cast<std::uint64_t>(opened.st_size);
  if (count != size) return fail(kFileChanged);
  return Fingerprint{std::move(relative), size, digest.finish()};
}

}  // namespace

Error migration_link_error(const fs::path& path) { return Error(fmt::format("Veri göçü bağlantı/özel dosya nedeniyle durdu; eski klasör korunuyor: {}", shown(path))); }

Result<Tree> fingerprint_tree(const fs::path& root) {
  struct stat root_info {};
  if (::lstat(root.c_str(), &root_info) != 0) return std::unexpected(file_error(errno, root));
  if (!S_ISDIR(root_info.st_mode)) return std::unexpected(migration_link_error(root));
  auto root_folder = open_subfolder_at(AT_FDCWD, root.native());
  if (!root_folder) {
    if (root_folder.error().value() == ELOOP) return std::unexpected(migration_link_error(root));
    return unreadable_folder(root, root_folder.error());
  }

  Tree tree;
  // Folders still to list, by their paths below the root (empty for the root): a work list
  // instead of recursion, so depth costs no stack and only one folder is open at a time. Each
  // is reached name by name from the root, never through a link.
  std::vector<std::string> pending{std::string()};
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    const fs::path folder_path = folder.empty() ? root : root / folder;
    auto opened = open_folders_below(root_folder->get(), folder);
    if (!opened) {
      if (opened.error().value() == ELOOP || opened.error().value() == ENOTDIR) {
        return std::unexpected(migration_link_error(folder_path));
      }
      return unreadable_folder(folder_path, opened.error());
    }
    auto entries = list_folder_at(opened->get());
    if (!entries) return unreadable_folder(folder_path, entries.error());

    for (const FolderEntry& entry : *entries) {
      // Every name Linux allows is taken as it is: "/" is the only separator, so the relative
      // path is the names joined by "/".
      if (folder.empty() && entry.name == kTopLevelLock) continue;
      std::string relative = folder.empty() ? entry.name : folder + "/" + entry.name;
      const fs::path path = root / relative;
      switch (entry.kind) {
        case EntryKind::Other:
          return std::unexpected(migration_link_error(path));
        case EntryKind::Folder:
          tree.directories.push_back(relative);
          pending.push_back(std::move(relative));
          break;
        case EntryKind::File: {
          auto fingerprint = fingerprint_file(opened->get(), entry.name, path, std::move(relative));
          if (!fingerprint) return std::unexpected(fingerprint.error());
          tree.files.push_back(std::move(*fingerprint));
          break;
        }
      }
    }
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

Status write_migration_receipt(const UniqueFd& file, const fs::path& path, const MigrationReceipt& receipt) {
  // A name that is not UTF-8 is kept in the copy as it is, and shown in the receipt with U+FFFD.
  const std::string text = json::dump(write_json(receipt), json::Form::Pretty);
  if (auto written = write_all(file.get(), text, path); !written) return written;
  if (::fsync(file.get()) != 0) return std::unexpected(file_error(errno, path));
  return {};
}

}  // namespace zenvar

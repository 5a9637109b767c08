#include "profiles/migration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "auth/stored_sessions.h"
#include "foundation/data_dir.h"
#include "foundation/files.h"
#include "foundation/safe_open.h"
#include "foundation/text.h"
#include "foundation/uuid.h"
#include "profiles/file_copy.h"
#include "profiles/migration_trees.h"
#include "records/account_cache.h"
#include "records/settings_store.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockHeld =
    "Veri göçü için eski launcherı ve oyunu kapatıp yeniden deneyin. Eski veriler korunuyor.";
constexpr const char* kDataDirInvalid = "Veri klasörü geçersiz";
constexpr const char* kTargetInvalid = "Göç hedefi geçersiz";
constexpr const char* kSourceInvalid = "Göç kaynağı geçersiz";
constexpr const char* kDifferentParents = "Göç klasörleri aynı üst klasörde olmalı.";
constexpr const char* kTargetHoldsData =
    "Yeni veri klasöründe mevcut veriler var; otomatik göç durduruldu. İki klasör de korunuyor.";
constexpr const char* kReceiptUnreadable = "Göç kaydı doğrulanamadı; iki veri klasörü korunuyor.";
constexpr const char* kReceiptUnfinished = "Göç kaydı tamamlanmamış; iki klasör de korunuyor.";
constexpr const char* kCopyNotVerified =
    "Kopyalanan veriler doğrulanamadı veya kaynak değişti. Eski klasör silinmedi; göç yeniden denenebilir.";
constexpr const char* kAccountsUnreadable = "Eski hesap ayarları okunamadı; veri göçü tamamlanmadı.";
constexpr const char* kPublishFailed = "Doğrulanmış veri klasörü yayınlanamadı; eski klasör korunuyor";

constexpr const char* kDataFolderName = "#ZenvarLauncher";
constexpr const char* kOlderFolderName = "ZenvarLauncher";
constexpr const char* kOldestFolderName = "ZLauncher";
constexpr const char* kMigrationLockName = ".zenvarlauncher-migration.lock";
constexpr const char* kInstanceLockName = "launcher.lock";
constexpr std::string_view kTemporaryPrefix = ".zenvarlauncher-migration-";
constexpr std::string_view kMovedAsidePrefix = ".zenvarlauncher-empty-";
// The permission bits a copy keeps: read, write and search for owner, group and others.
constexpr mode_t kPermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;

std::unexpected<Error> system_error(const std::error_code& error, const fs::path& path) {
  return std::unexpected(file_error(error, path));
}

// Whether something exists at the path itself (links not followed), or the system's error.
Result<bool> entry_exists(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return false;
  if (error) return system_error(error, path);
  return true;
}

// Whether the path's attributes can be read, links not followed.
bool attributes_readable(const fs::path& path) {
  std::error_code error;
  static_cast<void>(fs::symlink_status(path, error));
  return !error;
}

// Fails with the link message when the path itself is a link (or FIFO, socket or device).
Status check_no_link(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (error) return system_error(error, path);
  if (status.type() != fs::file_type::directory && status.type() != fs::file_type::regular) {
    return std::unexpected(migration_link_error(path));
  }
  return {};
}

// Today's data folder may be a symbolic link to another disk, as long as the user made it: the
// link and the folder it points to both belong to this user. Any other link (one someone else
// planted, one to another user's folder, a FIFO, a socket, a device) is refused with the link
// message.
Status check_data_folder(const fs::path& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0) return std::unexpected(file_error(errno, path));
  if (!S_ISLNK(link.st_mode)) return check_no_link(path);
  struct stat target {};
  const uid_t user = ::geteuid();
  if (link.st_uid == user && ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode) && target.st_uid == user) {
    return {};
  }
  return std::unexpected(migration_link_error(path));
}

// Today's folder, found under the lock although it was missing before, is only taken over when
// it holds nothing but a lock file; a receipt in it shows whether another start finished the
// migration. Gives true when the migration is already done.
Result<bool> check_existing_target(const fs::path& target) {
  if (auto checked = check_data_folder(target); !checked) return std::unexpected(checked.error());
  const fs::path receipt_path = target / kMigrationReceiptName;
  auto has_receipt = entry_exists(receipt_path);
  if (!has_receipt) return std::unexpected(has_receipt.error());

  if (!*has_receipt) {
    std::error_code error;
    fs::directory_iterator entry(target, error);
    if (error) return system_error(error, target);
    for (const fs::directory_iterator end; entry != end; entry.increment(error)) {
      if (entry->path().filename() != kInstanceLockName) return fail(kTargetHoldsData);
    }
    if (error) return fail(kTargetHoldsData);
    return false;
  }

  if (auto checked = check_no_link(receipt_path); !checked) return std::unexpected(checked.error());
  auto text = read_file(receipt_path, kMaxRecordFileBytes, FollowLinks::No);
  if (!text) return std::unexpected(text.error());
  auto receipt = parse_migration_receipt(*text);
  if (!receipt) return fail(kReceiptUnreadable, receipt.error());
  if (receipt->format == 1 && receipt->verified) return true;
  return fail(kReceiptUnfinished);
}

std::string shown(std::string_view path) { return decode_lossy(path); }

std::unexpected<Error> copy_failed(std::string_view path, int error) {
  return fail(fmt::format("Veri dosyası kopyalanamadı: {}", shown(path)), Error::from_errno(error));
}

std::unexpected<Error> copy_failed(std::string_view path, const std::error_code& error) {
  return copy_failed(path, error.value());
}

// The folder part of a path below a root, and its last name.
std::pair<std::string_view, std::string> folder_and_name(std::string_view relative) {
  const std::size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return {{}, std::string(relative)};
  return {relative.substr(0, slash), std::string(relative.substr(slash + 1))};
}

// Copies one file of the tree into the folder it belongs to in the copy, with its permission
// bits. Both sides are reached name by name, never through a link.
Status copy_file_at(const fs::path& source, int source_root, const fs::path& temporary, int copy_root,
                    const std::string& path, std::span<char> buffer) {
  auto from = open_regular_file_below(source_root, path);
  if (!from) return copy_failed(path, from.error());
  struct stat info {};
  if (::fstat(from->get(), &info) != 0) return copy_failed(path, errno);
  const auto [folder, name] = folder_and_name(path);
  auto parent = open_folders_below(copy_root, folder);
  if (!parent) return copy_failed(path, parent.error());
  // Private until its own bits are set, whatever the process's file-creation mask allows.
  UniqueFd to(::openat(parent->get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 S_IRUSR | S_IWUSR));
  if (to.get() < 0) return copy_failed(path, errno);
  if (auto copied = copy_content({from->get(), source / path}, {to.get(), temporary / path}, buffer, nullptr); !copied) {
    return fail(fmt::format("Veri dosyası kopyalanamadı: {}", shown(path)), copied.error());
  }
  if (::fchmod(to.get(), info.st_mode & kPermissionBits) != 0) return copy_failed(path, errno);
  if (const std::error_code closed = to.close()) return copy_failed(path, closed);
  return {};
}

// Gives a folder of the copy the permission bits of its source folder.
Status copy_folder_mode(int source_root, int copy_root, const std::string& path) {
  auto from = open_folders_below(source_root, path);
  if (!from) return copy_failed(path, from.error());
  struct stat info {};
  if (::fstat(from->get(), &info) != 0) return copy_failed(path, errno);
  auto to = open_folders_below(copy_root, path);
  if (!to) return copy_failed(path, to.error());
  if (::fchmod(to->get(), info.st_mode & kPermissionBits) != 0) return copy_failed(path, errno);
  return {};
}

// Copies the folders and files of the tree, their names as the disk holds them, from the
// source into the empty temporary folder, then gives every folder of the copy its source's
// permission bits (the folders stay private while they fill). The copy's root keeps its
// private mode until the copy is published.
Status copy_tree(const fs::path& source, const fs::path& temporary, const Tree& tree) {
  auto source_root = open_subfolder_at(AT_FDCWD, source.native());
  if (!source_root) return copy_failed(source.native(), source_root.error());
  auto copy_root = open_subfolder_at(AT_FDCWD, temporary.native());
  if (!copy_root) return copy_failed(temporary.native(), copy_root.error());

  // Sorted by bytes, a folder comes before everything below it.
  for (const std::string& directory : tree.directories) {
    const auto [folder, name] = folder_and_name(directory);
    auto parent = open_folders_below(copy_root->get(), folder);
    if (!parent) return copy_failed(directory, parent.error());
    if (::mkdirat(parent->get(), name.c_str(), S_IRWXU) != 0) return copy_failed(directory, errno);
  }
  std::vector<char> buffer(kCopyPieceBytes);
  for (const Fingerprint& file : tree.files) {
    if (auto copied = copy_file_at(source, source_root->get(), temporary, copy_root->get(), file.path, buffer);
        !copied) {
      return copied;
    }
  }
  for (auto directory = tree.directories.rbegin(); directory != tree.directories.rend(); ++directory) {
    if (auto moded = copy_folder_mode(source_root->get(), copy_root->get(), *directory); !moded) return moded;
  }
  return {};
}

// The older folder's own permission bits, given to the verified copy just before it is
// published (until then the copy stays private, and writable for its receipt).
Status copy_root_mode(const fs::path& source, const fs::path& temporary) {
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0) return copy_failed(source.native(), errno);
  if (::chmod(temporary.c_str(), info.st_mode & kPermissionBits) != 0) return copy_failed(temporary.native(), errno);
  return {};
}

Status write_receipt(const fs::path& temporary, const MigrationReceipt& receipt) {
  const fs::path path = temporary / kMigrationReceiptName;
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (file.get() < 0) return std::unexpected(file_error(errno, path));
  if (auto written = write_migration_receipt(file, path, receipt); !written) return written;
  if (const std::error_code error = file.close()) return system_error(error, path);
  return {};
}

// Puts every copied file and folder on the disk before the copy is published, so that a crash
// right after the rename cannot leave a data folder whose receipt vouches for lost content.
Status flush_copy(const fs::path& temporary) {
  auto folder = open_folder(temporary);
  if (!folder) return system_error(folder.error(), temporary);
  if (::syncfs(folder->get()) != 0) return std::unexpected(file_error(errno, temporary));
  return {};
}

fs::path fresh_sibling(const fs::path& parent, std::string_view prefix) {
  return parent / (std::string(prefix) + Uuid::random_v4().to_string());
}

// Copies the older folder into the empty temporary folder, proves the copy, carries the
// sign-ins over, writes the receipt and publishes the copy under today's name. The lock of
// today's folder, when one was taken, is released before the folder is renamed (and on every
// failure, when it goes out of scope).
Status migrate_data_dir(const fs::path& source, const fs::path& temporary, const fs::path& target,
                        const fs::path& parent, std::optional<platform::FileLock> target_lock,
                        platform::CredentialStore& credentials, const MigrationHooks& hooks) {
  auto source_tree = fingerprint_tree(source);
  if (!source_tree) return std::unexpected(source_tree.error());
  if (auto copied = copy_tree(source, temporary, *source_tree); !copied) return copied;
  if (hooks.after_copy) hooks.after_copy();

  auto copy_tree_now = fingerprint_tree(temporary);
  if (!copy_tree_now) return std::unexpected(copy_tree_now.error());
  if (!trees_equal(*source_tree, *copy_tree_now)) return fail(kCopyNotVerified);
  // The source read again: a file changed during the copy shows up here.
  auto source_tree_now = fingerprint_tree(source);
  if (!source_tree_now) return std::unexpected(source_tree_now.error());
  if (!trees_equal(*source_tree, *source_tree_now)) return fail(kCopyNotVerified);

  auto carried_over = migrate_account_settings(temporary, credentials);
  if (!carried_over) return std::unexpected(carried_over.error());
  const MigrationReceipt receipt{1, true, *carried_over, std::move(*source_tree)};
  if (auto written = write_receipt(temporary, receipt); !written) return written;
  if (auto moded = copy_root_mode(source, temporary); !moded) return moded;
  if (auto flushed = flush_copy(temporary); !flushed) return flushed;

  target_lock.reset();
  if (attributes_readable(target)) {
    const fs::path aside = fresh_sibling(parent, kMovedAsidePrefix);
    if (auto moved = platform::rename_no_replace(target, aside); !moved) {
      return std::unexpected(rename_error(moved.error(), target, aside));
    }
  }
  if (auto published = platform::rename_no_replace(temporary, target); !published) {
    return fail(kPublishFailed, rename_error(published.error(), temporary, target));
  }
  return {};
}

// Removes a failed copy, but only a folder that is certainly one of ours: directly in the
// data folder's parent, named as a migration folder, and not a link.
void remove_temporary(const fs::path& temporary, const fs::path& parent) {
  if (!temporary.has_parent_path() || temporary.parent_path() != parent) return;
  if (!temporary.filename().native().starts_with(kTemporaryPrefix)) return;
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(temporary, error)) || error) return;
  fs::remove_all(temporary, error);  // what cannot be removed stays for the user to see
}

Result<SavedAccounts> read_saved_accounts(const fs::path& path) {
  auto text = read_file(path, kMaxSettingsFileBytes, FollowLinks::No);
  if (!text) return std::unexpected(text.error());
  return parse_saved_accounts(*text);
}

}  // namespace

Result<platform::FileLock> acquire_lock_file(const fs::path& path) {
  auto lock = platform::FileLock::try_exclusive(path);
  if (lock) return std::move(*lock);
  // Only a lock that another holder has asks for whatever holds it to be closed; a file that
  // cannot be opened, or a file system that refuses the lock call itself, is told by the system's
  // reason.
  if (lock.error().reason == platform::LockFailure::Reason::HeldElsewhere) return fail(kLockHeld);
  return std::unexpected(file_error(lock.error().error, path));
}

Status prepare_data_dir(const fs::path& data_dir, platform::CredentialStore& credentials, const MigrationHooks& hooks) {
  if (data_dir != resolve_data_dir()) return {};
  if (std::getenv("ZENVARLAUNCHER_DATA_DIR") != nullptr || std::getenv("ZLAUNCHER_DATA_DIR") != nullptr) return {};
  if (!data_dir.has_parent_path()) return fail(kDataDirInvalid);
  const fs::path parent = data_dir.parent_path();
  const fs::path target = parent / kDataFolderName;

  std::error_code error;
  const bool target_exists = fs::exists(target, error);
  if (error) return system_error(error, target);
  if (target_exists) return check_data_folder(target);

  const bool older_exists = fs::exists(parent / kOlderFolderName, error);
  if (error) return system_error(error, parent / kOlderFolderName);
  const fs::path source = parent / (older_exists ? kOlderFolderName : kOldestFolderName);
  static_cast<void>(fs::status(source, error));
  if (error) return {};  // no older folder: nothing to migrate
  if (auto checked = check_no_link(source); !checked) return checked;

  if (!target.has_parent_path()) return fail(kTargetInvalid);
  if (!source.has_parent_path()) return fail(kSourceInvalid);
  const fs::path source_parent = fs::canonical(source.parent_path(), error);
  if (error) return system_error(error, source.parent_path());
  const fs::path target_parent = fs::canonical(target.parent_path(), error);
  if (error) return system_error(error, target.parent_path());
  if (source_parent != target_parent) return fail(kDifferentParents);

  // Locks in this order: concurrent starts, the older launcher, an instance using today's
  // folder. They are released in the reverse order when they go out of scope.
  auto migration_lock = acquire_lock_file(target.parent_path() / kMigrationLockName);
  if (!migration_lock) return std::unexpected(migration_lock.error());
  if (hooks.after_lock) hooks.after_lock();

  // Another start may have made today's folder before this one got the lock.
  auto target_now = entry_exists(target);
  if (!target_now) return std::unexpected(target_now.error());
  if (*target_now) {
    auto finished = check_existing_target(target);
    if (!finished) return std::unexpected(finished.error());
    if (*finished) return {};
  }

  auto source_lock = acquire_lock_file(source / kInstanceLockName);
  if (!source_lock) return std::unexpected(source_lock.error());
  std::optional<platform::FileLock> target_lock;
  if (attributes_readable(target)) {
    auto lock = acquire_lock_file(target / kInstanceLockName);
    if (!lock) return std::unexpected(lock.error());
    target_lock.emplace(std::move(*lock));
  }

  const fs::path temporary = fresh_sibling(target.parent_path(), kTemporaryPrefix);
  // Private while it fills: the folders of the older data may be private too.
  if (::mkdir(temporary.c_str(), S_IRWXU) != 0) return std::unexpected(file_error(errno, temporary));
  auto migrated =
      migrate_data_dir(source, temporary, target, target.parent_path(), std::move(target_lock), credentials, hooks);
  if (!migrated) remove_temporary(temporary, target.parent_path());
  return migrated;
}

Result<std::uint64_t> migrate_account_settings(const fs::path& folder, platform::CredentialStore& credentials) {
  const fs::path settings = folder / "settings.json";
  const fs::path backup = folder / "settings.json.bak";
  if (!attributes_readable(settings) && !attributes_readable(backup)) return 0;

  auto saved = read_saved_accounts(settings);
  if (!saved) {
    saved = read_saved_accounts(backup);
    if (!saved) return fail(kAccountsUnreadable, saved.error());
  }
  std::uint64_t present = 0;
  for (const AccountRef& account : saved->accounts) {
    if (account.kind != "Microsoft") continue;
    auto token = migrate_credential_target(credentials, account.id.to_string());
    if (!token) return std::unexpected(token.error());
    if (*token) ++present;
  }
  return present;
}

}  // namespace zenvar

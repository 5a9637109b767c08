#include "profiles/migration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "auth/stored_sessions.h"
#include "foundation/data_dir.h"
#include "foundation/files.h"
#include "foundation/uuid.h"
#include "platform/safe_open.h"
#include "profiles/migration_trees.h"
#include "records/account_cache.h"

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

std::unexpected<Error> system_error(const std::error_code& error) {
  return std::unexpected(Error::from_error_code(error));
}

// Whether something exists at the path itself (links not followed), or the system's error.
Result<bool> entry_exists(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return false;
  if (error) return system_error(error);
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
  if (error) return system_error(error);
  if (status.type() != fs::file_type::directory && status.type() != fs::file_type::regular) {
    return std::unexpected(migration_link_error(path));
  }
  return {};
}

// Today's folder, found under the lock although it was missing before, is only taken over when
// it holds nothing but a lock file; a receipt in it shows whether another start finished the
// migration. Gives true when the migration is already done.
Result<bool> check_existing_target(const fs::path& target) {
  if (auto checked = check_no_link(target); !checked) return std::unexpected(checked.error());
  const fs::path receipt_path = target / kMigrationReceiptName;
  auto has_receipt = entry_exists(receipt_path);
  if (!has_receipt) return std::unexpected(has_receipt.error());

  if (!*has_receipt) {
    std::error_code error;
    fs::directory_iterator entry(target, error);
    if (error) return system_error(error);
    for (const fs::directory_iterator end; entry != end; entry.increment(error)) {
      if (entry->path().filename() != kInstanceLockName) return fail(kTargetHoldsData);
    }
    if (error) return fail(kTargetHoldsData);
    return false;
  }

  if (auto checked = check_no_link(receipt_path); !checked) return std::unexpected(checked.error());
  auto text = read_file(receipt_path);
  if (!text) return std::unexpected(text.error());
  auto receipt = parse_migration_receipt(*text);
  if (!receipt) return fail(kReceiptUnreadable, receipt.error());
  if (receipt->format == 1 && receipt->verified) return true;
  return fail(kReceiptUnfinished);
}

Status copy_tree(const fs::path& source, const fs::path& temporary, const Tree& tree) {
  for (const std::string& directory : tree.directories) {
    auto path = safe_join(temporary, directory);
    if (!path) return std::unexpected(path.error());
    if (auto created = create_folders(*path); !created) return created;
  }
  for (const Fingerprint& file : tree.files) {
    auto to = safe_join(temporary, file.path);
    if (!to) return std::unexpected(to.error());
    if (auto created = create_folders(to->parent_path()); !created) return created;
    auto from = safe_join(source, file.path);
    if (!from) return std::unexpected(from.error());
    std::error_code error;
    fs::copy_file(*from, *to, fs::copy_options::none, error);
    if (error) return system_error(error);
  }
  return {};
}

Status write_receipt(const fs::path& temporary, const MigrationReceipt& receipt) {
  platform::UniqueFd file(
      ::open((temporary / kMigrationReceiptName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (file.get() < 0) return std::unexpected(Error::from_errno(errno));
  if (auto written = write_migration_receipt(file, receipt); !written) return written;
  if (const std::error_code error = file.close()) return system_error(error);
  return {};
}

// Puts every copied file and folder on the disk before the copy is published, so that a crash
// right after the rename cannot leave a data folder whose receipt vouches for lost content.
Status flush_copy(const fs::path& temporary) {
  auto folder = platform::open_folder(temporary);
  if (!folder) return system_error(folder.error());
  if (::syncfs(folder->get()) != 0) return std::unexpected(Error::from_errno(errno));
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
  if (auto flushed = flush_copy(temporary); !flushed) return flushed;

  target_lock.reset();
  if (attributes_readable(target)) {
    if (auto moved = platform::rename_no_replace(target, fresh_sibling(parent, kMovedAsidePrefix)); !moved) {
      return moved;
    }
  }
  if (auto published = platform::rename_no_replace(temporary, target); !published) {
    return fail(kPublishFailed, published.error());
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
  auto text = read_file(path);
  if (!text) return std::unexpected(text.error());
  return parse_saved_accounts(*text);
}

}  // namespace

Result<platform::FileLock> acquire_lock_file(const fs::path& path) {
  // The file is opened on its own first, so that a file that cannot be opened reports the
  // system's reason while any failure to lock asks for whatever holds it to be closed. flock
  // locks belong to one open file, so closing this probe never drops a lock held elsewhere.
  {
    const platform::UniqueFd probe(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (probe.get() < 0) return std::unexpected(Error::from_errno(errno));
  }
  auto lock = platform::FileLock::try_exclusive(path);
  if (!lock) return fail(kLockHeld);
  return lock;
}

Status prepare_data_dir(const fs::path& data_dir, platform::CredentialStore& credentials, const MigrationHooks& hooks) {
  if (data_dir != resolve_data_dir()) return {};
  if (std::getenv("ZENVARLAUNCHER_DATA_DIR") != nullptr || std::getenv("ZLAUNCHER_DATA_DIR") != nullptr) return {};
  if (!data_dir.has_parent_path()) return fail(kDataDirInvalid);
  const fs::path parent = data_dir.parent_path();
  const fs::path target = parent / kDataFolderName;

  std::error_code error;
  const bool target_exists = fs::exists(target, error);
  if (error) return system_error(error);
  if (target_exists) return check_no_link(target);

  const bool older_exists = fs::exists(parent / kOlderFolderName, error);
  if (error) return system_error(error);
  const fs::path source = parent / (older_exists ? kOlderFolderName : kOldestFolderName);
  static_cast<void>(fs::status(source, error));
  if (error) return {};  // no older folder: nothing to migrate
  if (auto checked = check_no_link(source); !checked) return checked;

  if (!target.has_parent_path()) return fail(kTargetInvalid);
  if (!source.has_parent_path()) return fail(kSourceInvalid);
  const fs::path source_parent = fs::canonical(source.parent_path(), error);
  if (error) return system_error(error);
  const fs::path target_parent = fs::canonical(target.parent_path(), error);
  if (error) return system_error(error);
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
  if (::mkdir(temporary.c_str(), 0777) != 0) return std::unexpected(Error::from_errno(errno));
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

#pragma once

// Moving an older launcher's data folder ("ZenvarLauncher", or "ZLauncher" before it) to
// today's "#ZenvarLauncher" beside it, once, at start-up. The older folder is copied into a
// temporary sibling, the copy is proved equal to the source by fingerprint trees, the stored
// Microsoft sign-ins are carried over to the current credential name, a receipt is written into
// the copy and flushed, and only then does the copy take today's name. The older folder is
// only read; every refusal leaves both folders as they were.

#include <cstdint>
#include <filesystem>
#include <functional>

#include "foundation/error.h"
#include "platform/credential_store.h"
#include "platform/file_ops.h"

namespace zenvar {

// Points where tests stand in for another process.
struct MigrationHooks {
  // Runs once the migration lock is held, before today's folder is looked at again.
  std::function<void()> after_lock;
  // Runs once the older folder is copied, before the copy is verified.
  std::function<void()> after_copy;
};

// Migrates an older data folder into `data_dir` when that is today's default data folder
// (no environment override) and does not exist yet; does nothing otherwise. Runs before
// anything else reads the data folder. Sign-ins are carried over in `credentials`.
Status prepare_data_dir(const std::filesystem::path& data_dir, platform::CredentialStore& credentials,
                        const MigrationHooks& hooks = {});

// Carries the stored sign-in of every Microsoft account listed in the folder's settings.json
// (or settings.json.bak when that cannot be read) over to the current credential name; gives
// how many of them now have one there. A folder without either file gives 0.
Result<std::uint64_t> migrate_account_settings(const std::filesystem::path& folder,
                                               platform::CredentialStore& credentials);

// Opens (creating when missing) and locks a lock file without waiting; the lock lasts as long
// as the handle. A lock held elsewhere fails with the message that asks to close the older
// launcher and the game.
Result<platform::FileLock> acquire_lock_file(const std::filesystem::path& path);

}  // namespace zenvar

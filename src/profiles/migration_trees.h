#pragma once

// Fingerprint trees prove that a copied data folder equals its source: every folder, and every
// file with its size and SHA-256 digest, sorted so that two trees compare as sets. The receipt
// of a finished migration carries the tree of the folder that was copied.

#include <filesystem>
#include <string>

#include "foundation/error.h"
#include "foundation/safe_open.h"
#include "records/migration_records.h"

namespace zenvar {

inline constexpr const char* kMigrationReceiptName = ".zenvarlauncher-data-migration-v2.json";

// The error of a migration that met a link (a symbolic link, FIFO, socket or device) at `path`,
// which it names lossily decoded.
Error migration_link_error(const std::filesystem::path& path);

// The tree of a folder: every folder and file below it, at any depth, walked name by name with
// the names as the disk holds them (any bytes Linux allows), without following or accepting
// links anywhere (the root included). An entry named "launcher.lock" directly in the root is
// left out. The first problem ends the walk: a link or special file, an entry that cannot be
// read (named in the error), or a file whose size changes while it is hashed.
Result<Tree> fingerprint_tree(const std::filesystem::path& root);

// Same folders and same files (path, size and digest), position by position.
bool trees_equal(const Tree& a, const Tree& b);

// Writes the receipt, pretty, into a file opened for writing (found at `path`, which a failure
// names), then flushes it to disk; a path that is not UTF-8 is written with U+FFFD in place of
// its bad bytes. Closing stays with the caller.
Status write_migration_receipt(const UniqueFd& file, const std::filesystem::path& path,
                               const MigrationReceipt& receipt);

}  // namespace zenvar

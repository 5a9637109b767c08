#pragma once

// The data migration's receipt (.zenvarlauncher-data-migration-v2.json), with the fingerprint
// tree of the migrated folder, and the manifest inside every settings-backup zip.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"
#include "records/profile.h"

namespace zenvar {

// One file of a Tree.
struct Fingerprint {
  std::string path;  // relative to the described folder, "/" between components
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits; its form is not checked on reading

  friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

// Every folder and file of a folder, each list sorted by byte order.
struct Tree {
  std::vector<std::string> directories;
  std::vector<Fingerprint> files;

  friend bool operator==(const Tree&, const Tree&) = default;
};

struct MigrationReceipt {
  std::uint32_t format = 0;  // the launcher writes 1
  bool verified = false;     // the launcher writes true
  std::uint64_t credentials_verified = 0;
  Tree tree;

  friend bool operator==(const MigrationReceipt&, const MigrationReceipt&) = default;
};

struct BackupManifest {
  Profile profile;
  std::string fingerprint;         // SHA-256 over the backed-up files; its form is not checked on reading
  std::vector<std::string> files;  // paths relative to the game folder, also the zip entries' names

  friend bool operator==(const BackupManifest&, const BackupManifest&) = default;
};

// Only this many bytes of a backup's manifest entry are read; a manifest whose text goes on
// past them therefore fails to read.
inline constexpr std::size_t kBackupManifestReadLimit = 16 * 1'048'576;

Result<MigrationReceipt> parse_migration_receipt(std::string_view text);
std::string serialize_migration_receipt(const MigrationReceipt& receipt);  // pretty

// Reads the manifest from the zip entry's text, of which only the first
// kBackupManifestReadLimit bytes are taken (the caller need not read further).
Result<BackupManifest> parse_backup_manifest(std::string_view text);
std::string serialize_backup_manifest(const BackupManifest& manifest);  // compact

json::ReadStatus read_json(json::Reader& reader, Fingerprint& out);
json::ReadStatus read_json(json::Reader& reader, Tree& out);
json::ReadStatus read_json(json::Reader& reader, MigrationReceipt& out);
json::ReadStatus read_json(json::Reader& reader, BackupManifest& out);
json::Value write_json(const Fingerprint& value);
json::Value write_json(const Tree& value);
json::Value write_json(const MigrationReceipt& value);
json::Value write_json(const BackupManifest& value);

}  // namespace zenvar

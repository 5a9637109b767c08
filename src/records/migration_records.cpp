/*
 * Maps the migration receipt, its folder tree and the backup manifest to and from JSON. The
 * specialisations in json list each record's keys with the members they fill. The read_json and
 * write_json overloads hand one record to the generic reader or writer, which finds that list by
 * type; the parse and serialize functions do so for a whole text. The specialisations must stay
 * above those functions, because C++ wants a template specialised before a use that would
 * instantiate it.
 */
#include "records/migration_records.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// The quoted keys are the stored spelling and do not follow the member names: a member can be
// renamed freely, but a changed key no longer matches text already written.
template <>
struct RecordTraits<Fingerprint> : RecordOptions {
  static constexpr std::string_view name = "Fingerprint";
  static constexpr auto fields = std::make_tuple(field("path", &Fingerprint::path), field("size", &Fingerprint::size),
                                                 field("sha256", &Fingerprint::sha256));
};

template <>
struct RecordTraits<Tree> : RecordOptions {
  static constexpr std::string_view name = "Tree";
  static constexpr auto fields =
      std::make_tuple(field("directories", &Tree::directories), field("files", &Tree::files));
};

template <>
struct RecordTraits<MigrationReceipt> : RecordOptions {
  static constexpr std::string_view name = "MigrationReceipt";
  static constexpr auto fields = std::make_tuple(
      field("format", &MigrationReceipt::format), field("verified", &MigrationReceipt::verified),
      field("credentials_verified", &MigrationReceipt::credentials_verified), field("tree", &MigrationReceipt::tree));
};

template <>
struct RecordTraits<BackupManifest> : RecordOptions {
  static constexpr std::string_view name = "BackupManifest";
  static constexpr auto fields = std::make_tuple(field("profile", &BackupManifest::profile),
                                                 field("fingerprint", &BackupManifest::fingerprint),
                                                 field("files", &BackupManifest::files));
};

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, Fingerprint& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Tree& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, MigrationReceipt& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, BackupManifest& out) { return json::read_record(reader, out); }
json::Value write_json(const Fingerprint& value) { return json::write_record(value); }
json::Value write_json(const Tree& value) { return json::write_record(value); }
json::Value write_json(const MigrationReceipt& value) { return json::write_record(value); }
json::Value write_json(const BackupManifest& value) { return json::write_record(value); }

Result<MigrationReceipt> parse_migration_receipt(std::string_view text) {
  return json::read_text<MigrationReceipt>(text);
}

std::string serialize_migration_receipt(const MigrationReceipt& receipt) {
  return json::write_text(receipt, json::Form::Pretty);
}

Result<BackupManifest> parse_backup_manifest(std::string_view text) {
  // A shorter text is kept whole, since substr clamps the count, and position 0 is valid even for
  // an empty view. The limit is 16 * 1,048,576 = 16,777,216 bytes: a closing brace at byte
  // 16,777,217 is cut off, and the parse fails on the unfinished object.
  return json::read_text<BackupManifest>(text.substr(0, kBackupManifestReadLimit));
}

std::string serialize_backup_manifest(const BackupManifest& manifest) { return json::write_text(manifest); }

}  // namespace zenvar

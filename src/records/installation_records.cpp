/*
 * Gives the installation records their JSON form and works out where a receipt lies on disk. Each
 * record has a field table that its read_json and write_json overloads pass to the generic record
 * code, and the parse and serialize functions wrap these for whole texts. None of them opens a
 * file; the caller moves the text to and from disk. For receipts, install_receipt_name checks the
 * combination and builds the name, and install_receipt_path puts the folder in front.
 */
#include "records/installation_records.h"

#include "foundation/text.h"
#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// The tables in this namespace must stay above the functions that use them, since a specialization
// has to be declared before its first instantiation. Their quoted keys are the stored or received
// format, so changing one changes which files can be read.
template <>
struct RecordTraits<VerifiedEntry> : RecordOptions {
  static constexpr std::string_view name = "VerifiedEntry";
  static constexpr auto fields = std::make_tuple(field("len", &VerifiedEntry::len),
                                                 field("modified", &VerifiedEntry::modified),
                                                 field("hash", &VerifiedEntry::hash));
};

template <>
struct RecordTraits<VerifiedStore> : RecordOptions {
  static constexpr std::string_view name = "VerifiedStore";
  // The version is carried as plain data and compared with nothing here; a caller that depends on
  // it has to look at it itself.
  static constexpr auto fields =
      std::make_tuple(field("version", &VerifiedStore::version), field("entries", &VerifiedStore::entries));
};

template <>
struct RecordTraits<Combination> : RecordOptions {
  static constexpr std::string_view name = "Combination";
  // Only loader_version is marked Absent::Optional, in line with its type: a combination may have
  // no loader version, and install_receipt_name then puts "none" in its place.
  static constexpr auto fields =
      std::make_tuple(field("mc", &Combination::mc), field("loader", &Combination::loader),
                      field("loader_version", &Combination::loader_version, Absent::Optional));
};

template <>
struct RecordTraits<ReceiptFile> : RecordOptions {
  static constexpr std::string_view name = "ReceiptFile";
  static constexpr auto fields = std::make_tuple(field("path", &ReceiptFile::path), field("sha1", &ReceiptFile::sha1));
};

template <>
struct RecordTraits<InstallReceipt> : RecordOptions {
  static constexpr std::string_view name = "InstallReceipt";
  // The receipt holds the combination itself, although its file name is made from the same values,
  // so the content can be compared without taking the name apart.
  static constexpr auto fields = std::make_tuple(field("combination", &InstallReceipt::combination),
                                                 field("manifest_sha1", &InstallReceipt::manifest_sha1),
                                                 field("files", &InstallReceipt::files));
};

// These keys are the mirror's, not the launcher's own. The record is only received, which is why
// it has a read_json below but no write_json.
template <>
struct RecordTraits<PatchEntry> : RecordOptions {
  static constexpr std::string_view name = "PatchEntry";
  static constexpr auto fields = std::make_tuple(field("type", &PatchEntry::type), field("patch", &PatchEntry::patch),
                                                 field("filename", &PatchEntry::filename));
};

}  // namespace zenvar::json

namespace zenvar {

// The overloads live in the records' own namespace, where argument-dependent lookup finds them for
// a call made without a namespace. A new record needs its field table above and its overloads
// here.
json::ReadStatus read_json(json::Reader& reader, VerifiedEntry& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, VerifiedStore& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Combination& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, ReceiptFile& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, InstallReceipt& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, PatchEntry& out) { return json::read_record(reader, out); }
json::Value write_json(const VerifiedEntry& value) { return json::write_record(value); }
json::Value write_json(const VerifiedStore& value) { return json::write_record(value); }
json::Value write_json(const Combination& value) { return json::write_record(value); }
json::Value write_json(const ReceiptFile& value) { return json::write_record(value); }
json::Value write_json(const InstallReceipt& value) { return json::write_record(value); }

Result<VerifiedStore> parse_verified_store(std::string_view text) { return json::read_text<VerifiedStore>(text); }

std::string serialize_verified_store(const VerifiedStore& store) { return json::write_text(store); }

Result<InstallReceipt> parse_install_receipt(std::string_view text) { return json::read_text<InstallReceipt>(text); }

std::string serialize_install_receipt(const InstallReceipt& receipt) { return json::write_text(receipt); }

// The text must be one JSON array, with no object around the builds.
Result<std::vector<PatchEntry>> parse_patch_entries(std::string_view text) {
  return json::read_text<std::vector<PatchEntry>>(text);
}

// For mc "1.20.1", a loader whose name in lower case is "vanilla" and no loader version, the
// result is "1.20.1-vanilla-none.json".
Result<std::string> install_receipt_name(const Combination& combination) {
  // Only parts that are single plain names go into the name, so that no version text from
  // outside can point the receipt at another folder.
  if (!is_loader_id(combination.mc)) return fail("Geçersiz indirme yolu");
  // An absent loader version skips the test because the fixed word "none" replaces it. The
  // loader's name needs no test, since it comes from the enum and not from a text.
  if (combination.loader_version && !is_loader_id(*combination.loader_version)) return fail("Geçersiz indirme yolu");
  return combination.mc + "-" + ascii_lower(loader_name(combination.loader)) + "-" +
         combination.loader_version.value_or("none") + ".json";
}

// Only composes the path; it does not create the folder.
std::filesystem::path install_receipts_dir(const std::filesystem::path& data_dir) {
  return data_dir / "minecraft" / "installations";
}

Result<std::filesystem::path> install_receipt_path(const std::filesystem::path& data_dir,
                                                   const Combination& combination) {
  // The name has to pass its check before it is joined: the path operator drops the left side when
  // the right side is absolute, so an unchecked name could replace the receipts folder altogether.
  auto name = install_receipt_name(combination);
  if (!name) return std::unexpected(std::move(name.error()));
  return install_receipts_dir(data_dir) / *name;
}

}  // namespace zenvar

#pragma once

// The records that game installation and the mod loaders keep or receive about installed
// files: the store of verified files (minecraft/verified-files.json), the receipt of an
// installed combination (minecraft/installations/<name>.json) and the OptiFine mirror's builds.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"
#include "records/profile.h"

namespace zenvar {

// A file whose digest was verified, with the size and modification time it had then.
struct VerifiedEntry {
  std::uint64_t len = 0;
  std::uint64_t modified = 0;  // nanoseconds since the Unix epoch
  std::string hash;            // hexadecimal; stored in lower case, its form not checked on reading

  friend bool operator==(const VerifiedEntry&, const VerifiedEntry&) = default;
};

// The whole of verified-files.json. Its entries are keyed by the file's full path in lower case.
struct VerifiedStore {
  std::uint32_t version = 0;  // the launcher writes 1; the reader takes any value
  std::map<std::string, VerifiedEntry> entries;

  friend bool operator==(const VerifiedStore&, const VerifiedStore&) = default;
};

// An installed game version with its mod loader and loader version.
struct Combination {
  std::string mc;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;

  friend bool operator==(const Combination&, const Combination&) = default;
};

struct ReceiptFile {
  std::string path;  // relative to the data folder, "/" between components
  std::string sha1;

  friend bool operator==(const ReceiptFile&, const ReceiptFile&) = default;
};

// Written once every file of an installation has passed its digest check.
struct InstallReceipt {
  Combination combination;
  std::string manifest_sha1;
  std::vector<ReceiptFile> files;

  friend bool operator==(const InstallReceipt&, const InstallReceipt&) = default;
};

// One OptiFine build of a game version as the download mirror lists it; never written.
struct PatchEntry {
  std::string type;
  std::string patch;
  std::string filename;  // a name starting with "preview_" marks a preview build

  friend bool operator==(const PatchEntry&, const PatchEntry&) = default;
};

Result<VerifiedStore> parse_verified_store(std::string_view text);
std::string serialize_verified_store(const VerifiedStore& store);

Result<InstallReceipt> parse_install_receipt(std::string_view text);
std::string serialize_install_receipt(const InstallReceipt& receipt);

// The mirror's whole answer for one game version.
Result<std::vector<PatchEntry>> parse_patch_entries(std::string_view text);

// The receipt's file name: game version, "-", the loader's name in lower case, "-", the loader
// version or "none", then ".json". The game version and the loader version must each be a
// single plain name by the loader-id rule; anything else fails with "Geçersiz indirme yolu".
Result<std::string> install_receipt_name(const Combination& combination);
// minecraft/installations in the data folder, where the receipts lie.
std::filesystem::path install_receipts_dir(const std::filesystem::path& data_dir);
// minecraft/installations/<name> in the data folder, under the same rule.
Result<std::filesystem::path> install_receipt_path(const std::filesystem::path& data_dir,
                                                   const Combination& combination);

json::ReadStatus read_json(json::Reader& reader, VerifiedEntry& out);
json::ReadStatus read_json(json::Reader& reader, VerifiedStore& out);
json::ReadStatus read_json(json::Reader& reader, Combination& out);
json::ReadStatus read_json(json::Reader& reader, ReceiptFile& out);
json::ReadStatus read_json(json::Reader& reader, InstallReceipt& out);
json::ReadStatus read_json(json::Reader& reader, PatchEntry& out);
json::Value write_json(const VerifiedEntry& value);
json::Value write_json(const VerifiedStore& value);
json::Value write_json(const Combination& value);
json::Value write_json(const ReceiptFile& value);
json::Value write_json(const InstallReceipt& value);

}  // namespace zenvar

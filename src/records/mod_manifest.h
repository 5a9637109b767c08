#pragma once

// The manifest of the mods that the launcher installed into a profile (mods.lock.json in its
// mods folder), and the entries that the mod commands send to the interface.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

// One installed mod file. Its name in error texts is "Entry".
struct InstalledModEntry {
  std::string project_id;
  std::string version_id;
  std::string filename;  // always the enabled name; a disabled file carries ".disabled" after it
  std::optional<std::string> sha512;
  std::optional<std::string> sha1;
  std::uint64_t installed_at = 0;  // Unix time in seconds
  bool user_selected = false;
  bool enabled = false;
  std::vector<std::string> requires_;  // the key `requires`, which is a C++ keyword
  std::vector<std::string> incompatible;

  friend bool operator==(const InstalledModEntry&, const InstalledModEntry&) = default;
};

struct Manifest {
  std::vector<InstalledModEntry> entries;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

// The whole text of mods.lock.json.
Result<Manifest> parse_manifest(std::string_view text);
// The file form: pretty, `entries` its only key.
std::string serialize_manifest(const Manifest& manifest);
// The entries as one compact JSON array, the form used inside the mod commands' replies.
std::string serialize_mod_entries(const std::vector<InstalledModEntry>& entries);

json::ReadStatus read_json(json::Reader& reader, InstalledModEntry& out);
json::ReadStatus read_json(json::Reader& reader, Manifest& out);
json::Value write_json(const InstalledModEntry& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<InstalledModEntry>);
json::Value write_json(const Manifest& value);

}  // namespace zenvar

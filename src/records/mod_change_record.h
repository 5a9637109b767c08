#pragma once

// The record that a mod change keeps in its staging folder (change.json) from the moment it
// touches the mods folder until it has ended: what kind of change it is, the manifest it began
// from and the one it makes, the files it places or takes away with their size and digests, and
// each move of a file it has begun and finished. It is written, and made durable, before each
// step. It is the launcher's only proof of which files at a mod's names are its own after it was
// stopped: a file there is the launcher's when the record says a move to that name began and its
// bytes are those of the file (all of them, or a start of them while that move was under way).
// A file's number on its drive is never proof: drives that number their files anew at every
// mount (FAT, exFAT) give a recorded number to another file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"
#include "records/mod_manifest.h"

namespace zenvar {

// What a change does with its files: an install moves them from its staging folder into the mods
// folder, a removal from the mods folder into its staging folder, a switch (enabling or disabling
// where the drive makes no hard links) from one name in the mods folder to the other.
enum class ModChangeKind : std::uint8_t { Install, Removal, Switch };

// One file of a change: its name where the change finds it (`from`) and where the change puts it
// (`to`), both plain names in the folders the kind gives, and what it holds. Its name in error
// texts is "File".
struct ModChangeFile {
  std::string from;
  std::string to;
  std::uint64_t size = 0;
  std::optional<std::string> sha512;
  std::optional<std::string> sha1;

  friend bool operator==(const ModChangeFile&, const ModChangeFile&) = default;
};

// One move the change began: of file `file` (its place in `files`) towards `to`, or back towards
// `from`; `done` once the move has ended with the file whole at its new name and gone from the
// old one. Its name in error texts is "Move".
struct ModChangeMove {
  std::uint32_t file = 0;
  bool back = false;
  bool done = false;

  friend bool operator==(const ModChangeMove&, const ModChangeMove&) = default;
};

struct ModChangeRecord {
  ModChangeKind change = ModChangeKind::Install;
  // The SHA-256 of the manifest's bytes when the change began (of no bytes when there was none).
  std::string manifest_before;
  // The manifest's entries once the change is made.
  std::vector<InstalledModEntry> manifest_after;
  std::vector<ModChangeFile> files;
  std::vector<ModChangeMove> moves;
  // Set before the launcher undoes a change that failed or was cancelled: the player's consent no
  // longer holds, so a launcher stopped while undoing it finishes the undoing, never the change.
  bool abandoned = false;

  friend bool operator==(const ModChangeRecord&, const ModChangeRecord&) = default;
};

Result<ModChangeRecord> parse_mod_change_record(std::string_view text);
std::string serialize_mod_change_record(const ModChangeRecord& record);

json::ReadStatus read_json(json::Reader& reader, ModChangeKind& out);
json::ReadStatus read_json(json::Reader& reader, ModChangeFile& out);
json::ReadStatus read_json(json::Reader& reader, ModChangeMove& out);
json::ReadStatus read_json(json::Reader& reader, ModChangeRecord& out);
json::Value write_json(ModChangeKind value);
json::Value write_json(const ModChangeFile& value);
json::Value write_json(const ModChangeMove& value);
json::Value write_json(const ModChangeRecord& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModChangeKind>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModChangeFile>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModChangeMove>);

}  // namespace zenvar

#pragma once

// The record that a mod change keeps in its staging folder of the files it moves where the file
// system makes no hard links (moves.json): written, and made durable, before each move begins,
// and again once a move by copy has made its copy. Only a file this record names, and that is
// still the file or the copy it names, is the launcher's to remove after an interrupted change.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

// One move that was begun: the file `from` (a name in the folder the move starts from) going to
// `to` (a name in the mods folder). Its name in error texts is "Move".
struct RecordedMove {
  std::string from;
  std::string to;
  std::uint64_t size = 0;  // the moved file's size when the move began
  // The moved file's identity (its file system and number) when the move began; a rename keeps it.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // The identity of the copy that a move by copy made under `to`, once it was made.
  std::optional<std::uint64_t> copy_device;
  std::optional<std::uint64_t> copy_inode;

  friend bool operator==(const RecordedMove&, const RecordedMove&) = default;
};

struct MoveRecord {
  std::vector<RecordedMove> moves;

  friend bool operator==(const MoveRecord&, const MoveRecord&) = default;
};

Result<MoveRecord> parse_move_record(std::string_view text);
std::string serialize_move_record(const MoveRecord& record);

json::ReadStatus read_json(json::Reader& reader, RecordedMove& out);
json::ReadStatus read_json(json::Reader& reader, MoveRecord& out);
json::Value write_json(const RecordedMove& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<RecordedMove>);
json::Value write_json(const MoveRecord& value);

}  // namespace zenvar

/*
 * Reads and writes moves.json, the list of file moves a mod change has begun. Each move is a
 * record inside the one list of MoveRecord, and both refuse unknown keys, so text with a key not
 * listed here fails to parse instead of being taken in part.
 */
#include "records/mod_move_record.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<RecordedMove> : RecordOptions {
  static constexpr std::string_view name = "Move";
  static constexpr std::string_view type_name = "RecordedMove";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  // The copy's identity may be absent because the record is first written before the move begins,
  // when no copy exists; it is filled in only after a move by copy has made one. The moved file's
  // own device and inode are known from the start and are therefore required.
  static constexpr auto fields = std::make_tuple(
      field("from", &RecordedMove::from), field("to", &RecordedMove::to), field("size", &RecordedMove::size),
      field("device", &RecordedMove::device), field("inode", &RecordedMove::inode),
      field("copy_device", &RecordedMove::copy_device, Absent::Optional),
      field("copy_inode", &RecordedMove::copy_inode, Absent::Optional));
};

template <>
struct RecordTraits<MoveRecord> : RecordOptions {
  static constexpr std::string_view name = "Moves";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  static constexpr auto fields = std::make_tuple(field("moves", &MoveRecord::moves));
};

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, RecordedMove& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, MoveRecord& out) { return json::read_record(reader, out); }
json::Value write_json(const RecordedMove& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<RecordedMove>) {
  return json::describe_record<RecordedMove>(describer);
}
json::Value write_json(const MoveRecord& value) { return json::write_record(value); }

Result<MoveRecord> parse_move_record(std::string_view text) { return json::read_text<MoveRecord>(text); }

// The text is only returned: writing it out and making it durable before the move begins is up to
// the caller.
std::string serialize_move_record(const MoveRecord& record) { return json::write_text(record, json::Form::Compact); }

}  // namespace zenvar

/*
 * Gives the record of a mod change its JSON form, so that a launcher stopped midway can read back
 * what it had begun. The top record holds the kind as a word, then lists of manifest entries,
 * files and moves; the entries use the codec of InstalledModEntry from mod_manifest.cpp, the rest
 * is described here. Text enters through parse_mod_change_record and leaves through
 * serialize_mod_change_record.
 */
#include "records/mod_change_record.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct EnumTraits<ModChangeKind> {
  // The words are what stands in change.json, so the enumerators may be reordered without changing
  // stored records. The 3 must grow with the enum: a fourth row does not compile without it, and a
  // larger size without a row leaves a value-initialised entry in the table.
  static constexpr std::array<EnumName<ModChangeKind>, 3> names{{
      {"install", ModChangeKind::Install},
      {"removal", ModChangeKind::Removal},
      {"switch", ModChangeKind::Switch},
  }};
};

// Either digest may be missing, since a file may be known by only one of them; both names and the
// size are required.
template <>
struct RecordTraits<ModChangeFile> : RecordOptions {
  static constexpr std::string_view name = "File";
  static constexpr std::string_view type_name = "ModChangeFile";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  static constexpr auto fields = std::make_tuple(
      field("from", &ModChangeFile::from), field("to", &ModChangeFile::to), field("size", &ModChangeFile::size),
      field("sha512", &ModChangeFile::sha512, Absent::Optional), field("sha1", &ModChangeFile::sha1, Absent::Optional));
};

// The type name sets this record apart from RecordedMove in mod_move_record.cpp, which is also
// called "Move" in error texts. `file` is read as a plain number and not compared with the length
// of `files`: with two files only 0 and 1 name one, so code that follows the index has to check it
// first.
template <>
struct RecordTraits<ModChangeMove> : RecordOptions {
  static constexpr std::string_view name = "Move";
  static constexpr std::string_view type_name = "ModChangeMove";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  static constexpr auto fields = std::make_tuple(field("file", &ModChangeMove::file),
                                                 field("back", &ModChangeMove::back),
                                                 field("done", &ModChangeMove::done));
};

template <>
struct RecordTraits<ModChangeRecord> : RecordOptions {
  static constexpr std::string_view name = "Change";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  // No field is marked as one that may be absent, so a change that has not moved anything yet
  // still carries its `moves` list, empty, and `abandoned` as false.
  static constexpr auto fields = std::make_tuple(
      field("change", &ModChangeRecord::change), field("manifest_before", &ModChangeRecord::manifest_before),
      field("manifest_after", &ModChangeRecord::manifest_after), field("files", &ModChangeRecord::files),
      field("moves", &ModChangeRecord::moves), field("abandoned", &ModChangeRecord::abandoned));
};

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, ModChangeKind& out) { return json::read_enum(reader, out); }
json::ReadStatus read_json(json::Reader& reader, ModChangeFile& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, ModChangeMove& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, ModChangeRecord& out) { return json::read_record(reader, out); }
json::Value write_json(ModChangeKind value) { return json::write_enum(value); }
json::Value write_json(const ModChangeFile& value) { return json::write_record(value); }
json::Value write_json(const ModChangeMove& value) { return json::write_record(value); }
json::Value write_json(const ModChangeRecord& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModChangeKind>) {
  // The name is passed here because EnumTraits holds only the table of words; the records below
  // take theirs from their traits.
  return json::describe_enum<ModChangeKind>(describer, "ModChangeKind");
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModChangeFile>) {
  return json::describe_record<ModChangeFile>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModChangeMove>) {
  return json::describe_record<ModChangeMove>(describer);
}

Result<ModChangeRecord> parse_mod_change_record(std::string_view text) {
  return json::read_text<ModChangeRecord>(text);
}

std::string serialize_mod_change_record(const ModChangeRecord& record) {
  return json::write_text(record, json::Form::Compact);
}

}  // namespace zenvar

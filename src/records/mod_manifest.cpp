/*
 * Converts the list of installed mods between its structs and JSON, in two written forms. The
 * manifest file is an object around the entries and is both read and written here; the commands'
 * replies get the bare array and are only written. Both go through the same description of an
 * entry, so a change to its fields alters the file and the replies together.
 */
#include "records/mod_manifest.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<InstalledModEntry> : RecordOptions {
  // "Entry" is the short name for error texts, while type_name is the C++ type's own. This record
  // sets no unknown_keys, so it keeps the setting of RecordOptions, unlike the Manifest around it.
  static constexpr std::string_view name = "Entry";
  static constexpr std::string_view type_name = "InstalledModEntry";
  static constexpr auto fields = std::make_tuple(
      field("project_id", &InstalledModEntry::project_id), field("version_id", &InstalledModEntry::version_id),
      field("filename", &InstalledModEntry::filename), field("sha512", &InstalledModEntry::sha512, Absent::Optional),
      field("sha1", &InstalledModEntry::sha1, Absent::Optional),
      field("installed_at", &InstalledModEntry::installed_at),
      field("user_selected", &InstalledModEntry::user_selected), field("enabled", &InstalledModEntry::enabled),
      field("requires", &InstalledModEntry::requires_), field("incompatible", &InstalledModEntry::incompatible));
};

template <>
struct RecordTraits<Manifest> : RecordOptions {
  static constexpr std::string_view name = "Manifest";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  static constexpr auto fields = std::make_tuple(field("entries", &Manifest::entries));
};

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, InstalledModEntry& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Manifest& out) { return json::read_record(reader, out); }
json::Value write_json(const InstalledModEntry& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<InstalledModEntry>) {
  return json::describe_record<InstalledModEntry>(describer);
}
json::Value write_json(const Manifest& value) { return json::write_record(value); }

Result<Manifest> parse_manifest(std::string_view text) { return json::read_text<Manifest>(text); }

std::string serialize_manifest(const Manifest& manifest) { return json::write_text(manifest, json::Form::Pretty); }

std::string serialize_mod_entries(const std::vector<InstalledModEntry>& entries) {
  // A vector needs no traits of its own: the array is made from its elements. No entries give []
  // and not an object with an empty list.
  return json::write_text(entries, json::Form::Compact);
}

}  // namespace zenvar

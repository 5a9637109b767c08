/*
 * Maps the two probe records to and from JSON through field tables: read_json and write_json hand
 * each record to the generic reader and writer, which walk its table. Parsing goes from text to
 * tokens to JavaProbes and on to each JavaProbe in its list, and the first error ends the read.
 */
#include "records/java_probes.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<JavaProbe> : RecordOptions {
  static constexpr std::string_view name = "JavaProbe";
  static constexpr auto fields =
      std::make_tuple(field("path", &JavaProbe::path), field("device", &JavaProbe::device),
                      field("inode", &JavaProbe::inode), field("size", &JavaProbe::size),
                      field("modified", &JavaProbe::modified), field("major", &JavaProbe::major));
};

template <>
struct RecordTraits<JavaProbes> : RecordOptions {
  static constexpr std::string_view name = "JavaProbes";
  // Both keys are required, so a text without version fails instead of falling back to the
  // member's initial 1.
  static constexpr auto fields =
      std::make_tuple(field("version", &JavaProbes::version), field("programs", &JavaProbes::programs));
};

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, JavaProbe& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, JavaProbes& out) { return json::read_record(reader, out); }
json::Value write_json(const JavaProbe& value) { return json::write_record(value); }
json::Value write_json(const JavaProbes& value) { return json::write_record(value); }

Result<JavaProbes> parse_java_probes(std::string_view text) { return json::read_text<JavaProbes>(text); }

std::string serialize_java_probes(const JavaProbes& probes) { return json::write_text(probes); }

}  // namespace zenvar

/*
 * Turns a download's progress into a JSON value for the interface and describes its shape; it is
 * never read back, so there is no read_json.
 */
#include "records/mods_progress.h"

#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<ModsProgress> : RecordOptions {
  static constexpr std::string_view name = "ModsProgress";
  // The counters are passed on as given. With finished files of 100 and 50 bytes and 30 of 80
  // received, completed_bytes has to arrive as 180, not 150.
  static constexpr auto fields = std::make_tuple(
      field("profile_id", &ModsProgress::profile_id), field("filename", &ModsProgress::filename),
      field("file_bytes", &ModsProgress::file_bytes), field("file_total", &ModsProgress::file_total),
      field("completed_bytes", &ModsProgress::completed_bytes), field("total_bytes", &ModsProgress::total_bytes));
};

}  // namespace zenvar::json

namespace zenvar {

json::Value write_json(const ModsProgress& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModsProgress>) {
  return json::describe_record<ModsProgress>(describer);
}

}  // namespace zenvar

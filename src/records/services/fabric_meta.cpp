/*
 * Ties the two Fabric records to the JSON codec: a table for each record pairs its keys with its
 * members, and the functions below hand the work to the codec with the record as the type. A
 * loader version can be read from a parsed value, written and described, while mod metadata is
 * only read, from text.
 */
#include "records/services/fabric_meta.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<LoaderVersion> : RecordOptions {
  static constexpr std::string_view name = "LoaderVersion";
  // `version` has to be there; an entry without `stable` reads as false.
  static constexpr auto fields = std::make_tuple(field("version", &LoaderVersion::version),
                                                 field("stable", &LoaderVersion::stable, Absent::Default));
};

template <>
struct RecordTraits<FabricMeta> : RecordOptions {
  static constexpr std::string_view name = "FabricMeta";
  // A mod that names no `depends` or `breaks` gets empty maps, but one without `id` or `version`
  // is refused.
  static constexpr auto fields =
      std::make_tuple(field("id", &FabricMeta::id), field("version", &FabricMeta::version),
                      field("depends", &FabricMeta::depends, Absent::Default),
                      field("breaks", &FabricMeta::breaks, Absent::Default));
};

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, LoaderVersion& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, FabricMeta& out) { return json::read_record(reader, out); }
json::Value write_json(const LoaderVersion& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<LoaderVersion>) {
  return json::describe_record<LoaderVersion>(describer);
}

Result<LoaderVersion> read_loader_version(const nlohmann::json& value) {
  return json::read_value<LoaderVersion>(value);
}

Result<FabricMeta> parse_fabric_meta(std::string_view text) { return json::read_text<FabricMeta>(text); }

}  // namespace zenvar

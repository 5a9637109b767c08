/*
 * Reads the entries of Mojang's version manifest in two shapes and writes them back as compact
 * text or as a JSON value. Each shape has its own field table, which serves reading, writing and
 * describing alike, so a change to a table alters all three. The list functions only name a vector
 * of the record and leave the elements to the codec.
 */
#include "records/services/version_manifest.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<ManifestVersion> : RecordOptions {
  static constexpr std::string_view name = "Version";
  static constexpr std::string_view type_name = "ManifestVersion";
  // All four keys are required, and their order here is the order in which they are written.
  static constexpr auto fields =
      std::make_tuple(field("id", &ManifestVersion::id), field("url", &ManifestVersion::url),
                      field("sha1", &ManifestVersion::sha1), field("type", &ManifestVersion::type));
};

// An object only. The release time and the installed flag are checked as their keys come; the
// four identity texts after the whole object, so their faults are reported last.
template <>
struct RecordTraits<CatalogVersion> : RecordOptions {
  static constexpr std::string_view name = "CatalogVersion";
  static constexpr bool array_form = false;
  // For {"id":5,"releaseTime":7} the fault reported is that of `releaseTime`, although `id` comes
  // first. An entry without `installed` reads as false, and one without `releaseTime` gets an
  // empty text.
  static constexpr auto fields = std::make_tuple(
      field("id", &CatalogVersion::id).read_last(), field("url", &CatalogVersion::url).read_last(),
      field("sha1", &CatalogVersion::sha1).read_last(), field("type", &CatalogVersion::type).read_last(),
      field("releaseTime", &CatalogVersion::release_time, Absent::Default),
      field("installed", &CatalogVersion::installed, Absent::Default));
};

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, ManifestVersion& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, CatalogVersion& out) { return json::read_record(reader, out); }
json::Value write_json(const ManifestVersion& value) { return json::write_record(value); }
json::Value write_json(const CatalogVersion& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ManifestVersion>) {
  return json::describe_record<ManifestVersion>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CatalogVersion>) {
  return json::describe_record<CatalogVersion>(describer);
}

// Expects the list itself, not the manifest around it.
Result<std::vector<ManifestVersion>> read_manifest_versions(const nlohmann::json& versions) {
  return json::read_value<std::vector<ManifestVersion>>(versions);
}

Result<std::vector<CatalogVersion>> read_catalog_versions(const nlohmann::json& versions) {
  return json::read_value<std::vector<CatalogVersion>>(versions);
}

// Writes a single object, not a list of one.
std::string serialize_manifest_version(const ManifestVersion& version) {
  return json::write_text(version, json::Form::Compact);
}

std::string serialize_catalog_versions(const std::vector<CatalogVersion>& versions) {
  return json::write_text(versions, json::Form::Compact);
}

// The `json::` is needed: the overloads declared in `zenvar` take one record each, and this call
// needs the codec's own overload for a vector. The result holds the same entries as the text form
// above, for callers that embed it in a larger value.
json::Value write_catalog_versions(const std::vector<CatalogVersion>& versions) {
  return json::write_json(versions);
}

}  // namespace zenvar

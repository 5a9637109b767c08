/*
 * Turns Modrinth's answers into records, and full versions back into JSON, by means of one field
 * table for each record. A public reader names a record type, or a vector of one, and the codec
 * follows that type's table down into the files, their digests and the dependencies. Raw answers
 * go through `read_text`, values parsed earlier through `read_value`. Writing and describing cover
 * the full version and the records it holds; projects and brief versions are only read.
 */
#include "records/services/modrinth.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// A missing digest does not fail the file that holds it, so code that compares digests has to test
// the optional first.
template <>
struct RecordTraits<Hashes> : RecordOptions {
  static constexpr std::string_view name = "Hashes";
  static constexpr std::string_view type_name = "ModrinthHashes";
  static constexpr bool sorted_keys = true;
  static constexpr auto fields = std::make_tuple(field("sha1", &Hashes::sha1, Absent::Optional),
                                                 field("sha512", &Hashes::sha512, Absent::Optional));
};

template <>
struct RecordTraits<ModrinthFile> : RecordOptions {
  static constexpr std::string_view name = "File";
  static constexpr std::string_view type_name = "ModrinthFile";
  // Written keys follow the alphabet instead of the table: filename, hashes, primary, size, url.
  static constexpr bool sorted_keys = true;
  // A file without `primary` counts as not primary. `hashes` itself is required, yet an empty
  // object passes for it, because both digests inside are optional.
  static constexpr auto fields = std::make_tuple(
      field("filename", &ModrinthFile::filename), field("url", &ModrinthFile::url),
      field("size", &ModrinthFile::size), field("primary", &ModrinthFile::primary, Absent::Default),
      field("hashes", &ModrinthFile::hashes));
};

template <>
struct RecordTraits<ModrinthDependency> : RecordOptions {
  static constexpr std::string_view name = "Dependency";
  static constexpr std::string_view type_name = "ModrinthDependency";
  static constexpr bool sorted_keys = true;
  // Only `dependency_type` must be present. A dependency can therefore arrive with project,
  // version and file name all empty, and users of the record have to cope with that.
  static constexpr auto fields =
      std::make_tuple(field("project_id", &ModrinthDependency::project_id, Absent::Optional),
                      field("version_id", &ModrinthDependency::version_id, Absent::Optional),
                      field("file_name", &ModrinthDependency::file_name, Absent::Optional),
                      field("dependency_type", &ModrinthDependency::dependency_type));
};

// No field here has a fallback: a project that lacks one of the four keys is an error, not a
// half-filled record.
template <>
struct RecordTraits<Project> : RecordOptions {
  static constexpr std::string_view name = "Project";
  static constexpr auto fields =
      std::make_tuple(field("id", &Project::id), field("title", &Project::title),
                      field("project_type", &Project::project_type), field("client_side", &Project::client_side));
};

// Has the nine fields of the full version other than `changelog`, in the same order. The two
// tables are separate, so a change to a shared field has to be made in both.
template <>
struct RecordTraits<ModrinthVersionBrief> : RecordOptions {
  static constexpr std::string_view name = "Version";
  static constexpr auto fields = std::make_tuple(
      field("id", &ModrinthVersionBrief::id), field("project_id", &ModrinthVersionBrief::project_id),
      field("version_number", &ModrinthVersionBrief::version_number),
      field("version_type", &ModrinthVersionBrief::version_type),
      field("date_published", &ModrinthVersionBrief::date_published),
      field("game_versions", &ModrinthVersionBrief::game_versions), field("loaders", &ModrinthVersionBrief::loaders),
      field("files", &ModrinthVersionBrief::files), field("dependencies", &ModrinthVersionBrief::dependencies));
};

template <>
struct RecordTraits<ModrinthVersion> : RecordOptions {
  static constexpr std::string_view name = "Version";
  static constexpr std::string_view type_name = "ModrinthVersion";
  // Without `sorted_keys` the table order is the written order, so moving a line here changes the
  // JSON that the interface receives. An answer without `changelog` gives an empty text, and the
  // key is still written.
  static constexpr auto fields = std::make_tuple(
      field("id", &ModrinthVersion::id), field("project_id", &ModrinthVersion::project_id),
      field("version_number", &ModrinthVersion::version_number),
      field("version_type", &ModrinthVersion::version_type),
      field("date_published", &ModrinthVersion::date_published),
      field("game_versions", &ModrinthVersion::game_versions), field("loaders", &ModrinthVersion::loaders),
      field("files", &ModrinthVersion::files), field("dependencies", &ModrinthVersion::dependencies),
      field("changelog", &ModrinthVersion::changelog, Absent::Default));
};

}  // namespace zenvar::json

namespace zenvar {

// Records that appear only inside others, such as `Hashes` within a file, have overloads here too,
// since the codec handles a nested record by its own type.
json::ReadStatus read_json(json::Reader& reader, Hashes& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, ModrinthFile& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, ModrinthDependency& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Project& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, ModrinthVersionBrief& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, ModrinthVersion& out) { return json::read_record(reader, out); }

// The four types written here are the same four that are described below; a record added to the
// full version needs both.
json::Value write_json(const Hashes& value) { return json::write_record(value); }
json::Value write_json(const ModrinthFile& value) { return json::write_record(value); }
json::Value write_json(const ModrinthDependency& value) { return json::write_record(value); }
json::Value write_json(const ModrinthVersion& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Hashes>) {
  return json::describe_record<Hashes>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthFile>) {
  return json::describe_record<ModrinthFile>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthDependency>) {
  return json::describe_record<ModrinthDependency>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthVersion>) {
  return json::describe_record<ModrinthVersion>(describer);
}

Result<Project> parse_project(std::string_view text) { return json::read_text<Project>(text); }

Result<ModrinthVersionBrief> parse_version_brief(std::string_view text) {
  return json::read_text<ModrinthVersionBrief>(text);
}

// Expects a list as the outermost value; the text of a single version belongs to
// `parse_version_brief`.
Result<std::vector<ModrinthVersionBrief>> parse_version_briefs(std::string_view text) {
  return json::read_text<std::vector<ModrinthVersionBrief>>(text);
}

// Takes a value that is already parsed, so a caller can hand over one part of a larger answer
// without turning it back into text.
Result<ModrinthVersion> read_modrinth_version(const nlohmann::json& value) {
  return json::read_value<ModrinthVersion>(value);
}

// The caller gets the whole list or an error, not a shorter list with the bad entries left out.
Result<std::vector<ModrinthVersion>> read_modrinth_versions(const nlohmann::json& value) {
  return json::read_value<std::vector<ModrinthVersion>>(value);
}

}  // namespace zenvar

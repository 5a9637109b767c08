/*
 * Reads, writes and describes CurseForge file records, with their hashes and dependencies, from
 * one field table per type. read_cf_file and read_cf_files take JSON that is already parsed and
 * return a Result, and serialize_cf_files turns a list back into text. The kit reaches the nested
 * Hash and CfDependency through the overloads below.
 */
#include "records/services/curseforge.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<Hash> : RecordOptions {
  static constexpr std::string_view name = "Hash";
  // Differs from name, which is the plain "Hash"; the prefix keeps the type apart from other hash
  // records.
  static constexpr std::string_view type_name = "CfHash";
  static constexpr auto fields = std::make_tuple(field("value", &Hash::value), field("algo", &Hash::algo));
};

template <>
struct RecordTraits<CfDependency> : RecordOptions {
  static constexpr std::string_view name = "Dependency";
  // As with Hash, type_name carries a prefix that name lacks; CfFile sets only name, which already
  // has it.
  static constexpr std::string_view type_name = "CfDependency";
  static constexpr auto fields =
      std::make_tuple(field("modId", &CfDependency::mod_id), field("relationType", &CfDependency::relation_type));
};

// `downloadUrl` may be null but, in the array form, not left off; only the three trailing
// fields may be.
template <>
struct RecordTraits<CfFile> : RecordOptions {
  static constexpr std::string_view name = "CfFile";
  // The order matters: the array form goes by position, so a field added or moved in the middle
  // shifts the ones after it. hashes, dependencies and isAvailable must stay last to remain the
  // ones that can be left off.
  static constexpr auto fields = std::make_tuple(
      field("id", &CfFile::id), field("modId", &CfFile::mod_id), field("displayName", &CfFile::display_name),
      field("fileName", &CfFile::file_name), field("fileLength", &CfFile::file_length),
      field("releaseType", &CfFile::release_type), field("fileDate", &CfFile::file_date),
      field("gameVersions", &CfFile::game_versions), field("downloadUrl", &CfFile::download_url, Absent::Optional),
      field("hashes", &CfFile::hashes, Absent::Default), field("dependencies", &CfFile::dependencies, Absent::Default),
      field("isAvailable", &CfFile::is_available, Absent::Default));
};

}  // namespace zenvar::json

namespace zenvar {

// Public because CfFile's own lists need a reader for their elements, not just for direct callers.
json::ReadStatus read_json(json::Reader& reader, Hash& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, CfDependency& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, CfFile& out) { return json::read_record(reader, out); }
json::Value write_json(const Hash& value) { return json::write_record(value); }
json::Value write_json(const CfDependency& value) { return json::write_record(value); }
json::Value write_json(const CfFile& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Hash>) {
  return json::describe_record<Hash>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CfDependency>) {
  return json::describe_record<CfDependency>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CfFile>) {
  return json::describe_record<CfFile>(describer);
}

// The text has been parsed by now, so a failure here means the value doesn't fit the CfFile form.
Result<CfFile> read_cf_file(const nlohmann::json& value) { return json::read_value<CfFile>(value); }

// Expects a JSON array of files and gives one Result for the whole list, with no separate outcome
// per file.
Result<std::vector<CfFile>> read_cf_files(const nlohmann::json& value) {
  return json::read_value<std::vector<CfFile>>(value);
}

// Compact is named outright, so the output form doesn't hang on write_text's default.
std::string serialize_cf_files(const std::vector<CfFile>& files) {
  return json::write_text(files, json::Form::Compact);
}

}  // namespace zenvar

#pragma once

// Records of Modrinth's API answers (version 2): a project, a published version with or without
// its changelog, and the files and dependencies a version lists. The readers check presence and
// JSON types only; ids, hosts, sizes and digests are judged by the code that uses the records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

// The digests of one file, as hexadecimal text; either may be missing.
struct Hashes {
  std::optional<std::string> sha1;
  std::optional<std::string> sha512;

  friend bool operator==(const Hashes&, const Hashes&) = default;
};

struct ModrinthFile {
  std::string filename;
  std::string url;
  std::uint64_t size = 0;
  bool primary = false;
  Hashes hashes;

  friend bool operator==(const ModrinthFile&, const ModrinthFile&) = default;
};

// `dependency_type` is the service's own word ("required", "optional", "incompatible",
// "embedded", or anything else); the resolvers compare it byte for byte.
struct ModrinthDependency {
  std::optional<std::string> project_id;
  std::optional<std::string> version_id;
  std::optional<std::string> file_name;
  std::string dependency_type;

  friend bool operator==(const ModrinthDependency&, const ModrinthDependency&) = default;
};

// `project_type` and `client_side` are the service's own words, compared by the callers.
struct Project {
  std::string id;
  std::string title;
  std::string project_type;
  std::string client_side;

  friend bool operator==(const Project&, const Project&) = default;
};

// A version without its changelog, as the performance pack reads it.
struct ModrinthVersionBrief {
  std::string id;
  std::string project_id;
  std::string version_number;
  std::string version_type;
  std::string date_published;
  std::vector<std::string> game_versions;
  std::vector<std::string> loaders;
  std::vector<ModrinthFile> files;
  std::vector<ModrinthDependency> dependencies;

  friend bool operator==(const ModrinthVersionBrief&, const ModrinthVersionBrief&) = default;
};

struct ModrinthVersion {
  std::string id;
  std::string project_id;
  std::string version_number;
  std::string version_type;
  std::string date_published;
  std::vector<std::string> game_versions;
  std::vector<std::string> loaders;
  std::vector<ModrinthFile> files;
  std::vector<ModrinthDependency> dependencies;
  std::string changelog;

  friend bool operator==(const ModrinthVersion&, const ModrinthVersion&) = default;
};

// From the text of an answer: `project/<id>`, `version/<id>`, and `project/<id>/version` (a list).
Result<Project> parse_project(std::string_view text);
Result<ModrinthVersionBrief> parse_version_brief(std::string_view text);
Result<std::vector<ModrinthVersionBrief>> parse_version_briefs(std::string_view text);

// From an answer parsed before: one version, or a list of them (the value must be an array).
Result<ModrinthVersion> read_modrinth_version(const nlohmann::json& value);
Result<std::vector<ModrinthVersion>> read_modrinth_versions(const nlohmann::json& value);

json::ReadStatus read_json(json::Reader& reader, Hashes& out);
json::ReadStatus read_json(json::Reader& reader, ModrinthFile& out);
json::ReadStatus read_json(json::Reader& reader, ModrinthDependency& out);
json::ReadStatus read_json(json::Reader& reader, Project& out);
json::ReadStatus read_json(json::Reader& reader, ModrinthVersionBrief& out);
json::ReadStatus read_json(json::Reader& reader, ModrinthVersion& out);

// A version as the interface receives it: its ten keys in field order, `changelog` always
// present; files and dependencies with every key, sorted, an empty optional as null.
json::Value write_json(const Hashes& value);
json::Value write_json(const ModrinthFile& value);
json::Value write_json(const ModrinthDependency& value);
json::Value write_json(const ModrinthVersion& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Hashes>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthFile>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthDependency>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthVersion>);

}  // namespace zenvar

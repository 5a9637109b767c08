#pragma once

// Records of CurseForge's API answers (version 1): a project's file with its digests and
// related projects, read from the `data` member of a parsed answer. The readers check presence
// and JSON types only; availability, hosts, sizes and digests are judged by the mod platforms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

// One digest of a file; `algo` 1 is SHA-1.
struct Hash {
  std::string value;
  std::uint32_t algo = 0;

  friend bool operator==(const Hash&, const Hash&) = default;
};

// A project that a file relates to; `relation_type` 3 is a required dependency.
struct CfDependency {
  std::uint32_t mod_id = 0;
  std::uint32_t relation_type = 0;

  friend bool operator==(const CfDependency&, const CfDependency&) = default;
};

struct CfFile {
  std::uint32_t id = 0;
  std::uint32_t mod_id = 0;
  std::string display_name;
  std::string file_name;
  std::uint64_t file_length = 0;
  std::uint32_t release_type = 0;
  std::string file_date;
  std::vector<std::string> game_versions;  // game versions and loader names, mixed
  std::optional<std::string> download_url;
  std::vector<Hash> hashes;
  std::vector<CfDependency> dependencies;
  bool is_available = true;

  friend bool operator==(const CfFile&, const CfFile&) = default;
};

// One file, or a list of them (the value must be an array; one bad element fails the list).
Result<CfFile> read_cf_file(const nlohmann::json& value);
Result<std::vector<CfFile>> read_cf_files(const nlohmann::json& value);

// The compact JSON array the interface receives: every key of every file, in declaration order.
std::string serialize_cf_files(const std::vector<CfFile>& files);

json::ReadStatus read_json(json::Reader& reader, Hash& out);
json::ReadStatus read_json(json::Reader& reader, CfDependency& out);
json::ReadStatus read_json(json::Reader& reader, CfFile& out);
json::Value write_json(const Hash& value);
json::Value write_json(const CfDependency& value);
json::Value write_json(const CfFile& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Hash>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CfDependency>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CfFile>);

}  // namespace zenvar

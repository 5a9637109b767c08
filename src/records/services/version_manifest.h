#pragma once

// Entries of Mojang's version manifest (version 2), read from the parsed value of its
// `versions` key: the four keys that locate a version's descriptor (the launcher's version
// list), and the same plus the release time and the installed flag (the browsable catalog).

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

struct ManifestVersion {
  std::string id;
  std::string url;
  std::string sha1;  // of the descriptor file, hexadecimal
  std::string type;  // Mojang's release channel; only "release" is compared with

  friend bool operator==(const ManifestVersion&, const ManifestVersion&) = default;
};

struct CatalogVersion {
  std::string id;
  std::string url;
  std::string sha1;
  std::string type;
  std::string release_time;  // as the manifest writes it, never interpreted
  bool installed = false;

  friend bool operator==(const CatalogVersion&, const CatalogVersion&) = default;
};

// `versions` is the manifest's `versions` value (null when there is none); it must be an array,
// and one unreadable entry fails the whole list.
Result<std::vector<ManifestVersion>> read_manifest_versions(const nlohmann::json& versions);
Result<std::vector<CatalogVersion>> read_catalog_versions(const nlohmann::json& versions);

// {"id":…,"url":…,"sha1":…,"type":…} without white space.
std::string serialize_manifest_version(const ManifestVersion& version);

// The catalog as the interface receives it: a compact JSON array as text (the command's reply),
// or as a JSON value (the catalog event). Each entry has its six keys in field order.
std::string serialize_catalog_versions(const std::vector<CatalogVersion>& versions);
json::Value write_catalog_versions(const std::vector<CatalogVersion>& versions);

json::ReadStatus read_json(json::Reader& reader, ManifestVersion& out);
json::ReadStatus read_json(json::Reader& reader, CatalogVersion& out);
json::Value write_json(const ManifestVersion& value);
json::Value write_json(const CatalogVersion& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ManifestVersion>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CatalogVersion>);

}  // namespace zenvar

#pragma once

// What the launcher reads about the Fabric ecosystem: one loader version of Fabric's or
// Quilt's meta service (from a parsed answer), and a mod's `fabric.mod.json` (from its text).
// The readers check presence and JSON types only; versions and predicates are the callers'.

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

struct LoaderVersion {
  std::string version;
  bool stable = false;

  friend bool operator==(const LoaderVersion&, const LoaderVersion&) = default;
};

// `depends` and `breaks` map a mod id to its version predicate, kept as the JSON value it was
// (a text, a list of texts, or anything else).
struct FabricMeta {
  std::string id;
  std::string version;
  std::map<std::string, nlohmann::json> depends;
  std::map<std::string, nlohmann::json> breaks;

  friend bool operator==(const FabricMeta&, const FabricMeta&) = default;
};

// The member `loader` of one element of a loader list (null when the element has none).
Result<LoaderVersion> read_loader_version(const nlohmann::json& value);

// The text of `fabric.mod.json`, as the caller prepared it.
Result<FabricMeta> parse_fabric_meta(std::string_view text);

json::ReadStatus read_json(json::Reader& reader, LoaderVersion& out);
json::ReadStatus read_json(json::Reader& reader, FabricMeta& out);
// {"version":…,"stable":…}, the form the interface's loader list takes.
json::Value write_json(const LoaderVersion& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<LoaderVersion>);

}  // namespace zenvar

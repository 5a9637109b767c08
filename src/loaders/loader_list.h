#pragma once

// The answer of every loader-version list (Fabric, Quilt, Forge, NeoForge, OptiFine) and the
// ordering rule that several of them share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/json/codec_fwd.h"
#include "records/services/fabric_meta.h"

namespace zenvar {

struct LoaderList {
  std::vector<LoaderVersion> versions;
  std::optional<std::string> default_version;  // absent when no entry is stable

  friend bool operator==(const LoaderList&, const LoaderList&) = default;
};

// {"versions":[{"version":…,"stable":…},…],"default_version":… or null}, compact.
std::string write_loader_list(const LoaderList& list);
json::Value write_json(const LoaderList& list);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<LoaderList>);

// The runs of ASCII digits of a version text, each as a number (a run too large for 64 bits is
// left out). Compared element by element, a longer key winning on a common prefix.
std::vector<std::uint64_t> version_number_key(std::string_view version);

// Orders the entries by their number key, largest first, keeping the order of equal keys.
void sort_newest_first(std::vector<LoaderVersion>& versions);

// The version of the first stable entry, or none.
std::optional<std::string> first_stable_version(const std::vector<LoaderVersion>& versions);

}  // namespace zenvar

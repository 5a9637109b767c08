#pragma once

// The search settings that the interface sends with `curseforge_search` and `mods_search`, read
// from the member `search` of the command's arguments. Both records refuse keys they do not name;
// the searches themselves test the values and build the services' queries.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"
#include "records/profile.h"

namespace zenvar {

struct CfSearch {
  std::string kind;
  std::string query;
  std::string sort;
  std::optional<std::uint32_t> category;
  std::optional<std::string> game_version;
  bool fabric = false;
  std::optional<Loader> loader;
  std::uint32_t index = 0;
  std::uint32_t page_size = 0;

  friend bool operator==(const CfSearch&, const CfSearch&) = default;
};

struct ModrinthSearch {
  std::vector<std::string> categories;
  std::string query;
  std::string sort;
  std::optional<std::string> category;
  std::optional<std::string> loader;  // the loader's name at the service
  std::optional<std::string> game_version;
  std::optional<std::string> environment;
  std::uint32_t offset = 0;
  std::uint32_t limit = 0;
  std::optional<std::string> project_type;  // none means "mod"

  friend bool operator==(const ModrinthSearch&, const ModrinthSearch&) = default;
};

// The member `search` of a command's arguments; a missing or unreadable one gives the command
// layer's invalid-argument error naming `command` and `search`.
Result<CfSearch> read_cf_search(const nlohmann::json& arguments, std::string_view command);
Result<ModrinthSearch> read_modrinth_search(const nlohmann::json& arguments, std::string_view command);

json::ReadStatus read_json(json::Reader& reader, CfSearch& out);
json::ReadStatus read_json(json::Reader& reader, ModrinthSearch& out);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CfSearch>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthSearch>);

}  // namespace zenvar

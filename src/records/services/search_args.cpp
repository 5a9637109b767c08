/*
 * Reads the search settings out of a command's arguments, for the two services separately. Both
 * public readers pass the arguments, the command's name and the shared key to `read_argument`,
 * which picks the member and fills the record by its field table. The order of a table matters,
 * because settings may also come as an array whose values are matched by position.
 */
#include "records/services/search_args.h"

#include "records/json/args.h"
#include "records/json/record.h"

namespace zenvar::json {

// In the array form `loader` may be left off, `category` and `game_version` may not: an array
// of six values therefore reports the missing `index`, position 7.
template <>
struct RecordTraits<CfSearch> : RecordOptions {
  static constexpr std::string_view name = "Search";
  static constexpr std::string_view type_name = "CfSearch";
  // A misspelt key, say `pageSize` for `page_size`, is thus an error instead of being passed over.
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  // Positions count from zero: `kind` is 0, `fabric` 5, `loader` 6 and `index` 7. Six values end
  // at `fabric`, `loader` falls back to none, and `index` is the first one truly missing.
  static constexpr auto fields = std::make_tuple(
      field("kind", &CfSearch::kind), field("query", &CfSearch::query), field("sort", &CfSearch::sort),
      field("category", &CfSearch::category, Absent::Optional),
      field("game_version", &CfSearch::game_version, Absent::Optional), field("fabric", &CfSearch::fabric),
      field("loader", &CfSearch::loader, Absent::Default), field("index", &CfSearch::index),
      field("page_size", &CfSearch::page_size));
};

// In the array form only `categories` (when nothing follows it) and the trailing
// `project_type` may be left off.
template <>
struct RecordTraits<ModrinthSearch> : RecordOptions {
  static constexpr std::string_view name = "Search";
  static constexpr std::string_view type_name = "ModrinthSearch";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  // `project_type` stays an empty optional when left off; the default word is not filled in here,
  // so the search has to supply it.
  static constexpr auto fields = std::make_tuple(
      field("categories", &ModrinthSearch::categories, Absent::Default), field("query", &ModrinthSearch::query),
      field("sort", &ModrinthSearch::sort), field("category", &ModrinthSearch::category, Absent::Optional),
      field("loader", &ModrinthSearch::loader, Absent::Optional),
      field("game_version", &ModrinthSearch::game_version, Absent::Optional),
      field("environment", &ModrinthSearch::environment, Absent::Optional),
      field("offset", &ModrinthSearch::offset), field("limit", &ModrinthSearch::limit),
      field("project_type", &ModrinthSearch::project_type, Absent::Default));
};

}  // namespace zenvar::json

namespace zenvar {
namespace {

// Both commands keep their settings under this one key, which also appears in the error for a bad
// argument.
constexpr std::string_view kSearchKey = "search";

}  // namespace

json::ReadStatus read_json(json::Reader& reader, CfSearch& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, ModrinthSearch& out) { return json::read_record(reader, out); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CfSearch>) {
  return json::describe_record<CfSearch>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<ModrinthSearch>) {
  return json::describe_record<ModrinthSearch>(describer);
}

// `command` only serves to name the command in an error; it does not choose the record type, so
// the caller must pick the matching reader.
Result<CfSearch> read_cf_search(const nlohmann::json& arguments, std::string_view command) {
  return json::read_argument<CfSearch>(arguments, command, kSearchKey);
}

Result<ModrinthSearch> read_modrinth_search(const nlohmann::json& arguments, std::string_view command) {
  return json::read_argument<ModrinthSearch>(arguments, command, kSearchKey);
}

}  // namespace zenvar

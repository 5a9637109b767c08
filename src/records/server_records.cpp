/*
 * Maps the server list and the user's votes between JSON and the structs. Server lists come in as
 * text through parse_server_document and can leave as a generic JSON value through
 * servers_to_value; votes are read and written as a map from server id to Vote. The field tables
 * drive reading, writing and describing alike, so a key changed in one of them changes in all the
 * directions its type supports.
 */
#include "records/server_records.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<Server> : RecordOptions {
  static constexpr std::string_view name = "Server";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  // id, name, address and country must be present. port is the one field marked Absent::Optional;
  // the remaining ones fall back to their member initialisers, so a short entry has empty lists
  // and is neither sponsored nor featured.
  static constexpr auto fields = std::make_tuple(
      field("id", &Server::id), field("name", &Server::name), field("address", &Server::address),
      field("port", &Server::port, Absent::Optional), field("country", &Server::country),
      field("languages", &Server::languages, Absent::Default), field("tags", &Server::tags, Absent::Default),
      field("description", &Server::description, Absent::Default),
      field("versions", &Server::versions, Absent::Default), field("website", &Server::website, Absent::Default),
      field("discord", &Server::discord, Absent::Default), field("sponsored", &Server::sponsored, Absent::Default),
      field("featured", &Server::featured, Absent::Default));
};

template <>
struct RecordTraits<Document> : RecordOptions {
  static constexpr std::string_view name = "Document";
  static constexpr UnknownKeys unknown_keys = UnknownKeys::Refuse;
  // Both keys are required: a text without "version" is an error, although the member itself
  // starts at 0.
  static constexpr auto fields =
      std::make_tuple(field("version", &Document::version), field("servers", &Document::servers));
};

template <>
struct RecordTraits<Vote> : RecordOptions {
  static constexpr std::string_view name = "Vote";
  // Each field has a default, so an empty object is a valid Vote: 0 votes, last_vote 0, no rating
  // and not a favourite.
  static constexpr auto fields = std::make_tuple(
      field("votes", &Vote::votes, Absent::Default), field("last_vote", &Vote::last_vote, Absent::Default),
      field("rating", &Vote::rating, Absent::Default), field("favorite", &Vote::favorite, Absent::Default));
};

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, Server& out) { return json::read_record(reader, out); }
// Document has a reader but no write_json or describe_json, as it is an input form only.
json::ReadStatus read_json(json::Reader& reader, Document& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Vote& out) { return json::read_record(reader, out); }
json::Value write_json(const Server& value) { return json::write_record(value); }
json::Value write_json(const Vote& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Server>) {
  return json::describe_record<Server>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Vote>) {
  return json::describe_record<Vote>(describer);
}

Result<Document> parse_server_document(std::string_view text) { return json::read_text<Document>(text); }

// ServerVotes is a plain std::map alias with no overload of its own here; the kit handles the map
// and uses the Vote overload for its values.
Result<ServerVotes> parse_server_votes(std::string_view text) { return json::read_text<ServerVotes>(text); }

std::string serialize_server_votes(const ServerVotes& votes) { return json::write_text(votes, json::Form::Pretty); }

std::string serialize_vote(const Vote& vote) { return json::write_text(vote); }

// Goes through the kit's own Value first, so the Server field table decides the keys, and only
// then converts to nlohmann::json, whose default object type keeps keys sorted and so loses the
// table's order.
nlohmann::json servers_to_value(const std::vector<Server>& servers) {
  return json::to_generic(json::write_json(servers));
}

}  // namespace zenvar

#pragma once

// The community server list (servers-cache.json or the built-in document), its servers, and
// the user's votes, ratings and favourites (server-votes.json).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

struct Server {
  std::string id;
  std::string name;
  std::string address;
  std::optional<std::uint16_t> port;  // when set, the status ping makes no service-record lookup
  std::string country;                // two-letter lower-case code
  std::vector<std::string> languages;
  std::vector<std::string> tags;
  std::map<std::string, std::string> description;  // by interface language code
  std::string versions;                            // display text: one version or a range
  std::optional<std::string> website;
  std::optional<std::string> discord;
  bool sponsored = false;
  bool featured = false;

  friend bool operator==(const Server&, const Server&) = default;
};

// A server list document; never written.
struct Document {
  std::uint32_t version = 0;
  std::vector<Server> servers;

  friend bool operator==(const Document&, const Document&) = default;
};

// The user's marks for one server; every key has a default.
struct Vote {
  std::uint32_t votes = 0;
  std::uint64_t last_vote = 0;  // Unix time in seconds, 0 when never voted
  std::optional<std::uint8_t> rating;
  bool favorite = false;

  friend bool operator==(const Vote&, const Vote&) = default;
};

// The votes file: server id to Vote.
using ServerVotes = std::map<std::string, Vote>;

Result<Document> parse_server_document(std::string_view text);

// The whole text of server-votes.json; one bad Vote fails the whole map.
Result<ServerVotes> parse_server_votes(std::string_view text);
// The file form: pretty, `{}` for no votes.
std::string serialize_server_votes(const ServerVotes& votes);
// One Vote as the interface receives it: compact.
std::string serialize_vote(const Vote& vote);

// The servers as a generic JSON array of objects, each with its keys in alphabetical order.
nlohmann::json servers_to_value(const std::vector<Server>& servers);

json::ReadStatus read_json(json::Reader& reader, Server& out);
json::ReadStatus read_json(json::Reader& reader, Document& out);
json::ReadStatus read_json(json::Reader& reader, Vote& out);
json::Value write_json(const Server& value);
json::Value write_json(const Vote& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Server>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<Vote>);

}  // namespace zenvar

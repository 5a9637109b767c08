/*
 * Pins down how server lists and votes turn from JSON text into records and back. Good documents
 * are compared with expected records, and bad ones with the exact error message, so a reworded
 * message or a reordered field fails here. The server reader refuses field names it does not know,
 * while the vote reader skips them. The record from full_server() is both the expected result of
 * reading and the input of writing, which ties the two directions together.
 */
#include "records/server_records.h"

#include <gtest/gtest.h>

#include "support/read_errors.h"

#include <string>

#include <nlohmann/json.hpp>

#include "records/json/document.h"

namespace zenvar {
namespace {

using testing::error_of;

// A version-2 document around one server object.
std::string document_with(const std::string& server) { return R"({"version":2,"servers":[)" + server + "]}"; }

constexpr const char* kMinimalServer =
    R"({"id":"zen-smp","name":"Zen SMP","address":"play.zen.example","country":"tr"})";

// The JSON texts in the full reading test and in both writing checks spell out this record, so a
// change here has to be made in each of them. `discord` and `sponsored` stay unset, which the
// written forms show as null and false.
Server full_server() {
  Server server;
  server.id = "craftrise";
  server.name = "CraftRise";
  server.address = "mc.craftrise.example";
  server.port = 25565;
  server.country = "tr";
  server.languages = {"tr"};
  server.tags = {"skyblock", "bedwars"};
  server.description = {{"en", "Big \"network\""}, {"tr", "Büyük ağ"}};
  server.versions = "1.8-1.21";
  server.website = "https://craftrise.example";
  server.featured = true;
  return server;
}

TEST(ServerDocument, MinimalServerTakesEveryDefault) {
  auto document = parse_server_document(document_with(kMinimalServer) + "\n");
  ASSERT_TRUE(document) << document.error().text();
  ASSERT_EQ(document->servers.size(), 1U);
  Server expected;
  expected.id = "zen-smp";
  expected.name = "Zen SMP";
  expected.address = "play.zen.example";
  expected.country = "tr";
  EXPECT_EQ(document->servers[0], expected);
  EXPECT_EQ(document->version, 2U);

  // Version 1 is read as well and kept as given, not raised to 2. The members may come in either
  // order, and an empty list is valid.
  auto version_one = parse_server_document(R"({"servers":[],"version":1})");
  ASSERT_TRUE(version_one) << version_one.error().text();
  EXPECT_EQ(version_one->version, 1U);
}

TEST(ServerDocument, FullServerAndArrayForms) {
  // `description` names `en` twice: inside this map the later text replaces "old", whereas a
  // server field named twice, such as `tags`, is an error. An explicit null for `discord` counts
  // as no value.
  const std::string full =
      R"({"id":"craftrise","name":"CraftRise","address":"mc.craftrise.example","port":25565,"country":"tr",)"
      R"("languages":["tr"],"tags":["skyblock","bedwars"],"description":{"en":"old","tr":"Büyük ağ",)"
      R"("en":"Big \"network\""},"versions":"1.8-1.21","website":"https://craftrise.example","discord":null,)"
      R"("sponsored":false,"featured":true})";
  auto document = parse_server_document(document_with(full));
  ASSERT_TRUE(document) << document.error().text();
  ASSERT_EQ(document->servers.size(), 1U);
  EXPECT_EQ(document->servers[0], full_server());

  // Arrays give the fields by position: version then servers outside, and id, name, address, port,
  // country, languages inside. The first row stops after country and leaves the rest to defaults,
  // but its port is written as null to keep country in fifth place.
  auto arrays =
      parse_server_document(R"([2, [["a","A","a.example",null,"de"], ["b","B","b.example",19132,"us",["en"]]]])");
  ASSERT_TRUE(arrays) << arrays.error().text();
  ASSERT_EQ(arrays->servers.size(), 2U);
  EXPECT_FALSE(arrays->servers[0].port);
  EXPECT_EQ(arrays->servers[1].port, 19132);
  EXPECT_EQ(arrays->servers[1].languages, std::vector<std::string>{"en"});
}

TEST(ServerDocument, ReadFailures) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Puts the tested members after four valid ones, so that the failure comes from them. The text
  // passed must not be empty, or the comma before it would leave broken JSON.
  const auto server_with = [](const std::string& members) {
    return document_with(R"({"id":"a","name":"A","address":"a.example","country":"tr",)" + members + "}");
  };
  // Some numbers sit just outside their types: 65536 is one above the u16 limit and 4294967296 one
  // above the u32 limit. When several fields are missing, the first in declaration order is named,
  // so {"country":"tr"} reports `id`. Null is refused for `featured`, although the field may be
  // left out.
  const Case cases[] = {
      {server_with(R"("motd":"hi")"),
       "unknown field `motd`, expected one of `id`, `name`, `address`, `port`, `country`, `languages`, `tags`, "
       "`description`, `versions`, `website`, `discord`, `sponsored`, `featured`"},
      {document_with(R"({"id":"a","name":"A","address":"a.example"})"), "missing field `country`"},
      {document_with(R"({"country":"tr"})"), "missing field `id`"},
      {server_with(R"("port":65536)"), "invalid value: integer `65536`, expected u16"},
      {server_with(R"("port":-1)"), "invalid value: integer `-1`, expected u16"},
      {server_with(R"("port":"25565")"), "invalid type: string \"25565\", expected u16"},
      {server_with(R"("description":{"en":1})"), "invalid type: integer `1`, expected a string"},
      {server_with(R"("description":["en"])"), "invalid type: sequence, expected a map"},
      {server_with(R"("tags":"pvp")"), "invalid type: string \"pvp\", expected a sequence"},
      {server_with(R"("website":1)"), "invalid type: integer `1`, expected a string"},
      {server_with(R"("featured":null)"), "invalid type: null, expected a boolean"},
      {server_with(R"("tags":[],"tags":[])"), "duplicate field `tags`"},
      {document_with(R"(["a","A","a.example"])"), "invalid length 3, expected struct Server with 13 elements"},
      {document_with(R"(["a","A","a.example",null])"), "invalid length 4, expected struct Server with 13 elements"},
      {document_with("null"), "invalid type: null, expected struct Server"},
      {R"({"servers":[]})", "missing field `version`"},
      {R"({})", "missing field `version`"},
      {R"({"version":2})", "missing field `servers`"},
      {R"({"version":2,"servers":[],"updated":"x"})", "unknown field `updated`, expected `version` or `servers`"},
      {R"({"version":2,"version":2,"servers":[]})", "duplicate field `version`"},
      {R"({"version":4294967296,"servers":[]})", "invalid value: integer `4294967296`, expected u32"},
      {R"([2])", "invalid length 1, expected struct Document with 2 elements"},
      {R"("servers")", "invalid type: string \"servers\", expected struct Document"},
      {R"({"version":2,"servers":[]}])", "trailing characters"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(parse_server_document(c.text)), c.error) << c.text;
  }
}

TEST(ServerValues, TableOrderForRepliesAndSortedKeysForTheClientMod) {
  // Replies keep the declared field order, and unset values are written out as null or false
  // instead of being dropped.
  EXPECT_EQ(json::dump(write_json(full_server()), json::Form::Compact),
            R"({"id":"craftrise","name":"CraftRise","address":"mc.craftrise.example","port":25565,"country":"tr",)"
            R"("languages":["tr"],"tags":["skyblock","bedwars"],)"
            R"("description":{"en":"Big \"network\"","tr":"Büyük ağ"},"versions":"1.8-1.21",)"
            R"("website":"https://craftrise.example","discord":null,"sponsored":false,"featured":true})");

  Server minimal;
  minimal.id = "zen-smp";
  minimal.name = "Zen SMP";
  minimal.address = "play.zen.example";
  minimal.country = "tr";
  // nlohmann::json keeps object keys sorted, so the same record now starts with `address`. The
  // list itself keeps its order: zen-smp stays ahead of craftrise.
  const nlohmann::json value = servers_to_value({minimal, full_server()});
  EXPECT_EQ(value.dump(),
            R"([{"address":"play.zen.example","country":"tr","description":{},"discord":null,"featured":false,)"
            R"("id":"zen-smp","languages":[],"name":"Zen SMP","port":null,"sponsored":false,"tags":[],"versions":"",)"
            R"("website":null},{"address":"mc.craftrise.example","country":"tr","description":{"en":"Big \"network\"",)"
            R"("tr":"Büyük ağ"},"discord":null,"featured":true,"id":"craftrise","languages":["tr"],)"
            R"("name":"CraftRise","port":25565,"sponsored":false,"tags":["skyblock","bedwars"],"versions":"1.8-1.21",)"
            R"("website":"https://craftrise.example"}])");
  // A default nlohmann::json is null, so an empty list has to be made an array explicitly to give
  // [].
  EXPECT_EQ(servers_to_value({}).dump(), "[]");
}

TEST(ServerVotes, ReadingVotes) {
  // `votes` and `last_vote` hold the largest u32 and u64 values, so a narrower or signed type
  // would show. `cut` is the array form ended after one element: votes is 3 and the other fields
  // take their defaults. Unknown names such as `note` are skipped with their values.
  auto votes = parse_server_votes(
      R"({"empty":{},"full":{"votes":4294967295,"last_vote":18446744073709551615,"rating":6,"favorite":true,)"
      R"("note":"x"},"cut":[3],"rated":{"rating":null,"rating_old":[1,2]}})");
  ASSERT_TRUE(votes) << votes.error().text();
  EXPECT_EQ(votes->at("empty"), Vote{});
  EXPECT_EQ(votes->at("full"), (Vote{4294967295U, 18446744073709551615ULL, 6, true}));
  EXPECT_EQ(votes->at("cut"), (Vote{3, 0, std::nullopt, false}));
  EXPECT_EQ(votes->at("rated"), Vote{});
  EXPECT_EQ(serialize_vote(votes->at("empty")), R"({"votes":0,"last_vote":0,"rating":null,"favorite":false})");
  EXPECT_EQ(serialize_vote(votes->at("full")),
            R"({"votes":4294967295,"last_vote":18446744073709551615,"rating":6,"favorite":true})");

  // The map takes the later entry for a repeated key, unlike a field repeated inside one vote,
  // which the next test expects to fail.
  auto repeated = parse_server_votes(R"({"a":{"votes":1},"a":{"votes":2}})");
  ASSERT_TRUE(repeated) << repeated.error().text();
  EXPECT_EQ(repeated->at("a").votes, 2U);
}

TEST(ServerVotes, OneBadVoteFailsTheWholeFile) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The first case has a good vote before the bad one, and still the whole read fails: a bad entry
  // is not dropped quietly. The array of five fails because a vote has four fields.
  const Case cases[] = {
      {R"({"a":{},"b":{"rating":256}})", "invalid value: integer `256`, expected u8"},
      {R"({"a":{"votes":4294967296}})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"a":{"last_vote":-1}})", "invalid value: integer `-1`, expected u64"},
      {R"({"a":{"favorite":"yes"}})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"a":{"votes":1,"votes":2}})", "duplicate field `votes`"},
      {R"({"a":[0,0,null,false,1]})", "trailing characters"},
      {R"({"a":"x"})", "invalid type: string \"x\", expected struct Vote"},
      {R"([])", "invalid type: sequence, expected a map"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(parse_server_votes(c.text)), c.error) << c.text;
  }
}

TEST(ServerVotes, PrettyFileForm) {
  EXPECT_EQ(serialize_server_votes({}), "{}");
  const ServerVotes votes{{"craftrise", {3, 1735689600, 5, true}}, {"zen-smp", {}}};
  const std::string expected =
      "{\n"
      "  \"craftrise\": {\n"
      "    \"votes\": 3,\n"
      "    \"last_vote\": 1735689600,\n"
      "    \"rating\": 5,\n"
      "    \"favorite\": true\n"
      "  },\n"
      "  \"zen-smp\": {\n"
      "    \"votes\": 0,\n"
      "    \"last_vote\": 0,\n"
      "    \"rating\": null,\n"
      "    \"favorite\": false\n"
      "  }\n"
      "}";
  EXPECT_EQ(serialize_server_votes(votes), expected);
  // The literal is read, not the writer's output, so reader and writer are each held to the same
  // fixed text.
  auto read_back = parse_server_votes(expected);
  ASSERT_TRUE(read_back) << read_back.error().text();
  EXPECT_EQ(*read_back, votes);
}

}  // namespace
}  // namespace zenvar

/*
 * Tests the server commands against a ServerStore registered with the core: listing, pinging,
 * voting, rating, favourites, links and joining. The store starts empty and is filled by
 * servers_list, from the cache file or the built-in list, so most tests call list() before they
 * look up an id. The ServerCommands fixture gives the store a clock the test sets and an opener
 * that records its targets. Joining uses a QueueFixture instead, where the test plays the core: it
 * takes the queued request, inspects it and sends the reply.
 */
#include "commands/server_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "commands/dispatch_fixture.h"
#include "community/server_list.h"
#include "community/server_store.h"
#include "fake_game_server.h"
#include "loopback_sockets.h"

namespace zenvar {
namespace {

using nlohmann::json;
using testing::LoopFixture;
using testing::QueueFixture;
using testing::write_file;

// Answered both for an id that was never listed and for one that the latest list dropped.
constexpr const char* kNotListed = "Sunucu listede bulunamadı.";

// The keys of a JSON object in the order its text writes them.
std::vector<std::string> written_keys(const nlohmann::ordered_json& object) {
  // Needs ordered_json: the plain json type sorts its keys, which would hide the order the command
  // wrote.
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

json cache_entry(std::string id, std::string address, std::optional<std::uint16_t> port = std::nullopt) {
  json entry = {{"id", std::move(id)}, {"name", "Sunucu"}, {"address", std::move(address)}, {"country", "tr"}};
  // Without a port the key is left out altogether, not written as null.
  if (port) entry["port"] = *port;
  return entry;
}

// A server store whose clock the test moves and whose opener records, registered with a core
// loop on a temporary data folder.
struct ServerCommands : ::testing::Test {
  // Atomic because the store's clock callback reads it and may do so on another thread than the
  // test's; the mutex guards the opened list for the same reason.
  std::atomic<std::int64_t> seconds = 0;
  std::mutex opened_mutex;
  std::vector<std::string> opened;

  // Both callbacks capture this and read the fixture's members on each call, so moving seconds
  // changes the store's time at once. The clock starts at zero.
  ManagedStates store_state() {
    ManagedStates states;
    states.emplace<ServerStore>(
        [this] { return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds.load())); },
        [this](const std::string& target) -> Status {
          std::lock_guard lock(opened_mutex);
          opened.push_back(target);
          return {};
        });
    return states;
  }

  // Declared after the clock and the recorder, so it is destroyed first and the store's callbacks
  // never outlive the members they use.
  LoopFixture core{std::nullopt, store_state()};

  // Writing the file does not change the store by itself; the new servers count from the next
  // list().
  void write_cache(const json& servers) {
    write_file(core.data / "servers-cache.json", json{{"version", 2}, {"servers", servers}}.dump());
  }
  // servers_list, which asks the core for its snapshot first.
  json list() {
    const auto answer = core.call("servers_list");
    // ASSERT macros cannot be used in a function that returns a value, so a failure is recorded
    // here and a null json is returned to let the test go on.
    EXPECT_TRUE(answer.succeeded) << answer.json;
    return answer.succeeded ? json::parse(answer.json) : json();
  }
  testing::RecordedAnswer call(const std::string& command, const json& arguments) {
    return core.call_without_core(command, arguments.dump());
  }
};

TEST_F(ServerCommands, BeforeAnyListEveryServerLookupFailsAndTheVotesStillAnswer) {
  // cubecraft is in the built-in list, yet it is unknown here because no servers_list has run.
  // Even join_server fails at this lookup, before it asks the core for anything.
  const std::pair<const char*, json> cases[] = {
      {"server_ping", {{"id", "cubecraft"}}},
      {"join_server", {{"id", "cubecraft"}}},
      {"server_favorite", {{"id", "cubecraft"}, {"favorite", true}}},
      {"server_rate", {{"id", "cubecraft"}, {"stars", 4}}},
      {"server_vote", {{"id", "cubecraft"}}},
      {"server_open_link", {{"id", "cubecraft"}, {"discord", false}}},
  };
  for (const auto& [command, arguments] : cases) EXPECT_EQ(call(command, arguments).failure(), kNotListed) << command;
  EXPECT_EQ(call("servers_votes", json::object()).json, "{}");
  // Neither the refused votes nor reading the votes may create the file.
  EXPECT_FALSE(std::filesystem::exists(core.data / "server-votes.json"));
}

TEST_F(ServerCommands, TheListComesFromTheCacheFileWhenItReadsAndIsBuiltInOtherwise) {
  // The data folder has no cache file yet, hence the built-in list. The raw answer is parsed here
  // because list() returns a json that loses the key order.
  const auto bundled = nlohmann::ordered_json::parse(core.call("servers_list").json);
  EXPECT_EQ(written_keys(bundled), (std::vector<std::string>{"servers", "source"}));
  EXPECT_EQ(bundled["source"], "bundled");
  // The expected count comes from loading the built-in list itself, so adding a server there does
  // not break the test.
  ASSERT_EQ(bundled["servers"].size(), load_server_list(builtin_server_list()).value().size());
  EXPECT_EQ(written_keys(bundled["servers"][0]), (std::vector<std::string>{"id", "name", "address", "port", "country", "languages", "tags",
                                            "description", "versions", "website", "discord", "sponsored", "featured"}));

  write_cache(json::array({cache_entry("yerel", "Oyna.Yerel.Example", 25570)}));
  const json answer = list();
  EXPECT_EQ(answer["source"], "cache");
  ASSERT_EQ(answer["servers"].size(), 1u);
  // The address was written with capitals and comes back in lower case.
  EXPECT_EQ(answer["servers"][0]["address"], "oyna.yerel.example");
  EXPECT_EQ(answer["servers"][0]["port"], 25570);
  // The store now knows only the new list.
  EXPECT_EQ(call("server_favorite", {{"id", "cubecraft"}, {"favorite", true}}).failure(), kNotListed);
  EXPECT_TRUE(call("server_favorite", {{"id", "yerel"}, {"favorite", true}}).succeeded);

  // JSON cut off in the middle is treated like a missing cache: the command falls back to the
  // built-in list instead of failing.
  write_file(core.data / "servers-cache.json", "{\"version\": 2, \"servers\": [");
  EXPECT_EQ(list()["source"], "bundled");
}

TEST(ServerCommandsAfterAFailedLoad, TheListAnswersTheStatusAndTheStoreStaysEmpty) {
  ManagedStates states;
  states.emplace<ServerStore>();
  LoopFixture core("Veri klasörü hazırlanamadı", std::move(states));
  EXPECT_EQ(core.call("servers_list").failure(), "Veri klasörü hazırlanamadı");
  // A failed load does not fall back to the built-in list either: the store got no servers, so a
  // built-in id stays unknown.
  EXPECT_EQ(core.call_without_core("server_vote", R"({"id":"cubecraft"})").failure(), kNotListed);
}

TEST_F(ServerCommands, PingsAreCachedFor59WholeSecondsOfflineOnesToo) {
  testing::FakeGameServer game({.answer = testing::status_answer_packet(
                                    R"({"version":{"name":"1.21.4","protocol":769},"players":{"max":50,"online":3},)"
                                    R"("description":"Merhaba"})")});
  // canli points at the running fake server, kapali at a port that was free when asked for, so
  // that its ping finds no game server.
  write_cache(json::array({cache_entry("canli", "127.0.0.1", game.port()),
                           cache_entry("kapali", "127.0.0.1", testing::free_tcp_port())}));
  list();

  const auto online = call("server_ping", {{"id", "canli"}});
  ASSERT_TRUE(online.succeeded) << online.json;
  const json status = json::parse(online.json);
  EXPECT_EQ(written_keys(nlohmann::ordered_json::parse(online.json)), (std::vector<std::string>{"online", "players", "max_players", "version", "motd", "favicon",
                                            "latency_ms"}));
  EXPECT_EQ(status["online"], true);
  EXPECT_EQ(status["players"], 3);
  EXPECT_EQ(status["motd"], "Merhaba");
  EXPECT_TRUE(status["favicon"].is_null());

  // An unreachable server is a successful answer with online false and all other fields null, not
  // a failed command.
  const std::string offline =
      R"({"online":false,"players":null,"max_players":null,"version":null,"motd":null,"favicon":null,"latency_ms":null})";
  EXPECT_EQ(call("server_ping", {{"id", "kapali"}}).json, offline);

  // Within 59 s both answer from memory, even once the list no longer holds them.
  seconds = 59;
  write_cache(json::array({cache_entry("baska", "play.example.net")}));
  list();
  EXPECT_EQ(call("server_ping", {{"id", "canli"}}).json, online.json);
  EXPECT_EQ(call("server_ping", {{"id", "kapali"}}).json, offline);
  // The repeated ping gave the same text, latency included, and opened no second connection.
  EXPECT_EQ(game.connections(), 1u);
  // At an age of 60 seconds the remembered answer no longer counts and the lookup goes to the
  // list. That holds only baska now, so canli is refused and not pinged.
  seconds = 60;
  EXPECT_EQ(call("server_ping", {{"id", "canli"}}).failure(), kNotListed);
  EXPECT_EQ(call("server_ping", {{"id", "Baska"}}).failure(), kNotListed);  // ids are compared exactly
  write_cache(json::array({cache_entry("canli", "127.0.0.1", game.port())}));
  list();
  EXPECT_TRUE(call("server_ping", {{"id", "canli"}}).succeeded);
  // Listed again but expired, canli had to be asked afresh, which makes the second connection.
  EXPECT_EQ(game.connections(), 2u);
}

TEST_F(ServerCommands, VotesRatingsAndFavouritesChangeTheFileThroughTheirArguments) {
  list();
  const auto vote_of = [](const testing::RecordedAnswer& answer) {
    EXPECT_TRUE(answer.succeeded) << answer.json;
    return answer.succeeded ? json::parse(answer.json) : json();
  };
  // Setting a favourite to false on an untouched server shows the default record: no votes, time
  // 0, no rating.
  EXPECT_EQ(call("server_favorite", {{"id", "cubecraft"}, {"favorite", false}}).json,
            R"({"votes":0,"last_vote":0,"rating":null,"favorite":false})");
  EXPECT_EQ(vote_of(call("server_rate", {{"id", "cubecraft"}, {"stars", 5}}))["rating"], 5);
  // Zero stars is the way to remove a rating: the 5 set above becomes null, not 0.
  EXPECT_TRUE(vote_of(call("server_rate", {{"id", "cubecraft"}, {"stars", 0}}))["rating"].is_null());
  // 6 passes the argument parsing and meets the command's own range rule; 256 and -1 further down
  // already fail as arguments.
  EXPECT_EQ(call("server_rate", {{"id", "cubecraft"}, {"stars", 6}}).failure(), "Puan 1 ile 5 arasında olmalı.");

  const json first = vote_of(call("server_vote", {{"id", "cubecraft"}}));
  EXPECT_EQ(first["votes"], 1);
  // The vote carries real time in Unix seconds. The fixture's clock still stands at 0, so the
  // value cannot have come from there.
  EXPECT_GT(first["last_vote"].get<std::uint64_t>(), 1'700'000'000u);
  // Only the start of the text is compared, up to the first digit of the wait.
  EXPECT_TRUE(call("server_vote", {{"id", "cubecraft"}}).failure().starts_with("Bu sunucuya tekrar oy vermek için 2"));

  const json votes = json::parse(call("servers_votes", json::object()).json);
  // The time of the first vote is spliced into the expected text because it differs on each run.
  // The refused second vote must have left both the count and that time alone.
  EXPECT_EQ(votes, json::parse(R"({"cubecraft":{"votes":1,"last_vote":)" + first["last_vote"].dump() +
                               R"(,"rating":null,"favorite":false}})"));

  const std::pair<json, std::string> refused[] = {
      {{{"id", "cubecraft"}, {"stars", 256}}, "invalid args `stars` for command `server_rate`: "},
      {{{"id", "cubecraft"}, {"stars", -1}}, "invalid args `stars` for command `server_rate`: "},
      {{{"id", "cubecraft"}, {"stars", 2.5}}, "invalid args `stars` for command `server_rate`: "},
      {{{"stars", 2}}, "invalid args `id` for command `server_rate`: command server_rate missing required key id"},
  };
  for (const auto& [arguments, failure] : refused) {
    EXPECT_TRUE(call("server_rate", arguments).failure().starts_with(failure)) << arguments.dump();
  }
  // null is not taken as false here, unlike for the optional zclient of join_server.
  EXPECT_EQ(call("server_favorite", {{"id", "cubecraft"}, {"favorite", nullptr}}).failure(),
            "invalid args `favorite` for command `server_favorite`: invalid type: null, expected a boolean");
  // Same votes as before the refused calls, so none of them changed anything.
  EXPECT_EQ(json::parse(call("servers_votes", json::object()).json), votes);
}

TEST_F(ServerCommands, LinksOpenOnlyWhenTheServerHasThem) {
  list();
  // A built-in server with a website and no chat link.
  EXPECT_EQ(call("server_open_link", {{"id", "cubecraft"}, {"discord", true}}).failure(), "Bu sunucu için bağlantı yok.");
  EXPECT_TRUE(opened.empty());
  // Success without a value is written as JSON null.
  EXPECT_EQ(call("server_open_link", {{"id", "cubecraft"}, {"discord", false}}).json, "null");
  EXPECT_EQ(opened, std::vector<std::string>{"https://www.cubecraft.net/"});
}

TEST(JoinServerCommand, SendsTheListedAddressAndPortWithTheClientModFlag) {
  ManagedStates states;
  states.emplace<ServerStore>();
  // Fills the store directly, before it moves into the fixture, so no servers_list is needed.
  // Server b has no port on purpose.
  states.find<ServerStore>()->replace_server_list(
      {Server{.id = "a", .address = "play.example.net", .port = 25570}, Server{.id = "b", .address = "b.example.net"}});
  QueueFixture core(std::move(states));
  // A missing and a null zclient both mean false. For b the absent port must reach the core as
  // absent, not as some default.
  const std::tuple<std::string, std::optional<std::uint16_t>, bool> cases[] = {
      {R"({"id":"a"})", 25570, false},
      {R"({"id":"a","zclient":null})", 25570, false},
      {R"({"id":"b","zclient":true})", std::nullopt, true},
  };
  // Counts the answers so far; waiting for one more and taking the last gives the answer to the
  // newest dispatch.
  std::size_t answered = 0;
  for (const auto& [arguments, port, zclient] : cases) {
    SCOPED_TRACE(arguments);
    core.dispatch("join_server", arguments);
    // The command is still waiting at this point, so the request must be replied to below before
    // its answer can be expected.
    CoreRequest request = core.take_request();
    const auto& join = std::get<command::JoinServer>(request.command);
    EXPECT_EQ(join.address, port ? "play.example.net" : "b.example.net");
    EXPECT_EQ(join.port, port);
    EXPECT_EQ(join.zclient, zclient);
    // The core's answer, a snapshot or its refusal, is the command's.
    if (zclient) {
      StateReply snapshot;
      snapshot.state.running = true;
      (void)std::move(request.reply).send(std::move(snapshot));
      const testing::RecordedAnswer answer = core.answers.wait_for(++answered).back();
      ASSERT_TRUE(answer.succeeded) << answer.json;
      EXPECT_TRUE(nlohmann::json::parse(answer.json)["state"]["running"]);
      continue;
    }
    (void)std::move(request.reply).send(std::unexpected(std::string("Başka bir işlem veya oyun çalışıyor.")));
    EXPECT_EQ(core.answers.wait_for(++answered).back().failure(), "Başka bir işlem veya oyun çalışıyor.");
  }
  // Ids are case-sensitive: A is not the listed a.
  core.dispatch("join_server", R"({"id":"A"})");
  EXPECT_EQ(core.answers.wait_for(++answered).back().failure(), kNotListed);
  core.dispatch("join_server", R"({"id":"a","zclient":"yes"})");
  EXPECT_EQ(core.answers.wait_for(++answered).back().failure(),
            "invalid args `zclient` for command `join_server`: invalid type: string \"yes\", expected a boolean");
  // The unknown id and the wrongly typed flag were both refused before a request was queued for
  // the core.
  EXPECT_TRUE(core.queue_is_empty());
}

}  // namespace
}  // namespace zenvar

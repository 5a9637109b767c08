/*
 * Pings fake game servers on loopback to test the whole exchange: choosing the target, connecting,
 * sending the handshake and request, reading the answer and measuring its delay. Whatever goes
 * wrong on the way must give the plain offline status, not an error or a half-filled result. Lists
 * are pinged together, with results in the order of the servers. SRV lookups are replaced by a
 * function or sent to a name server of the test's own, and the last test checks that outside hosts
 * stay out of reach.
 */
#include "community/status_ping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "fake_game_server.h"
#include "loopback_dns.h"
#include "platform/srv_test_hooks.h"
#include "support/fixtures.h"

namespace zenvar {
namespace {

using namespace std::chrono_literals;
using testing::FakeGameServer;
using testing::GameServerBehaviour;
using testing::GameServerScript;
using testing::status_answer_packet;

// The address is numeric by default, so a ping to it needs no name resolution.
Server server_at(std::uint16_t port, std::string address = "127.0.0.1") {
  Server server;
  server.id = "s";
  server.address = std::move(address);
  server.port = port;
  return server;
}

// No SRV lookups and short waits, so a silent server is given up on quickly.
PingOptions quick_options() {
  PingOptions options;
  // io limits a single wait for bytes and exchange limits the whole conversation, so a test can
  // stretch one and let the other end the ping.
  options.timeouts = {.connect = 2000ms, .io = 300ms, .exchange = 2000ms};
  options.srv_lookup = nullptr;
  return options;
}

// Binary mode keeps the captured bytes exactly as they are.
std::string read_capture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(StatusPing, ReadsARealServersAnswer) {
  const std::string favicon = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGBgAAAABQABpfZFQAAAAABJRU5ErkJggg==";
  const std::string answer = R"({"version":{"name":"Paper 1.21.4","protocol":769},"players":{"max":100,"online":7},)"
                             R"("description":{"text":"Merhaba ","extra":[{"text":"d\u00fcnya","color":"gold"}]},)"
                             R"("favicon":")" + favicon + R"("})";
  FakeGameServer game({.answer = status_answer_packet(answer), .delay = 30ms});
  const ServerStatus status = ping_server(server_at(game.port()), quick_options());
  EXPECT_TRUE(status.online);
  EXPECT_EQ(status.players, 7u);
  EXPECT_EQ(status.max_players, 100u);
  EXPECT_EQ(status.version, "Paper 1.21.4");
  EXPECT_EQ(status.motd, "Merhaba dünya");
  EXPECT_EQ(status.favicon, favicon);
  ASSERT_TRUE(status.latency_ms);
  // The server holds its answer for 30 ms, so that is the least a true measurement can give. A
  // slow machine may take longer, so no upper limit is checked.
  EXPECT_GE(*status.latency_ms, 30u);

  const auto handshakes = game.handshakes();
  ASSERT_EQ(handshakes.size(), 1u);
  EXPECT_EQ(handshakes[0].protocol, 767);
  // The handshake must carry the address and port that were really contacted, and the final 1 asks
  // for a status rather than a login.
  EXPECT_EQ(handshakes[0].host, "127.0.0.1");
  EXPECT_EQ(handshakes[0].port, game.port());
  EXPECT_EQ(handshakes[0].next_state, 1);
  EXPECT_TRUE(handshakes[0].status_request);
}

TEST(StatusPing, TheCapturedAnswerOfARealServerReads) {
  ZENVAR_REQUIRE_FIXTURES(fixtures);
  FakeGameServer game({.answer = read_capture(fixtures / "ping/java-ping-modern/StatusResponse.bin")});
  const ServerStatus status = ping_server(server_at(game.port()), quick_options());
  EXPECT_TRUE(status.online);
  EXPECT_EQ(status.version, "1.20.1");
  EXPECT_EQ(status.motd, "A Minecraft server");
  EXPECT_EQ(status.players, 0u);
  EXPECT_EQ(status.max_players, 20u);
}

TEST(StatusPing, BadAnswersGiveTheOfflineStatus) {
  // 200,000 bytes of valid brackets: the depth is the problem here, not the syntax, and reading it
  // must not exhaust the stack.
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* what;
    std::string answer;
  };
  // The rows break the exchange at different layers: the JSON text, the length prefix, the packet
  // id and the text length. In "text longer than the packet" the text claims 9 bytes where the
  // packet has room for 1; in the last row 32 bytes are announced and 4 follow.
  const Case cases[] = {
      {"not JSON", status_answer_packet("this is not json")},
      {"nested 100,000 levels", status_answer_packet(nested)},
      {"a 100 MB answer", encode_varint(100'000'000) + std::string(1000, 'x')},
      {"length prefix 300,001", encode_varint(300'001)},
      {"negative length prefix", "\xFF\xFF\xFF\xFF\x0F"},
      {"VarInt longer than five bytes", "\xFF\xFF\xFF\xFF\xFF\x01"},
      {"packet id 1", std::string("\x03\x01\x01", 3) + "{"},
      {"text longer than the packet", std::string("\x03\x00\x09{}", 5)},
      {"answer shorter than announced", std::string("\x20\x00\x02{}", 5)},
  };
  for (const Case& c : cases) {
    FakeGameServer game({.answer = c.answer});
    // Compares the whole status, so a value read before the fault must not survive in it.
    EXPECT_EQ(ping_server(server_at(game.port()), quick_options()), offline_status()) << c.what;
  }
}

TEST(StatusPing, LegacyServersAnswerWithAKickThatReadsAsOffline) {
  ZENVAR_REQUIRE_FIXTURES(fixtures);
  FakeGameServer game({.answer = read_capture(fixtures / "ping/java-ping-legacy/LegacyKick.bin")});
  // The older reply is not in the packet format that the ping reads, so the server counts as
  // offline although it answered.
  EXPECT_EQ(ping_server(server_at(game.port()), quick_options()), offline_status());
}

// A silent server holds its connection open, unanswered, until it is stopped after the pings
// return; the wait for each answer's bytes alone can end the ping, as the whole exchange is given
// far longer than any run of the tests (a ping without that wait never returns).
TEST(StatusPing, SilentClosedAndMissingServersAreOfflineWithinTheirTimeOuts) {
  FakeGameServer silent({.behaviour = GameServerBehaviour::Silent});
  FakeGameServer closing({.behaviour = GameServerBehaviour::CloseAtOnce});
  PingOptions options = quick_options();
  // Moves the overall limit out of the way, leaving the 300 ms wait for bytes to end the silent
  // ping.
  options.timeouts.exchange = 24h;
  // One server that holds the connection, one that closes it, and port 1, where nothing is
  // expected to listen.
  const std::vector<Server> servers{server_at(silent.port()), server_at(closing.port()), server_at(1)};
  const auto statuses = ping_servers(servers, options);
  EXPECT_EQ(statuses, std::vector<ServerStatus>(3, offline_status()));
  // Proves that the silent server was reached and asked, so its offline status comes from the
  // missing answer and not from a failed connection.
  EXPECT_EQ(silent.handshakes_once(1, 10s).size(), 1u);
}

// Every server holds its answer until all of them have been asked, so the pings must be out
// together; the servers see how many were. (How fast a long list is pinged is measured in
// bench/ping_bench.cpp.)
TEST(StatusPing, ManyServersAreAskedAtOnce) {
  constexpr int kServers = 20;
  const auto gate = std::make_shared<testing::AnswerGate>(kServers, 10s);
  std::vector<std::unique_ptr<FakeGameServer>> games;
  std::vector<Server> servers;
  for (int index = 0; index < kServers; ++index) {
    // Each server reports its own index as the player count, so the loop at the end can tell
    // whether a result landed in the wrong place.
    games.push_back(std::make_unique<FakeGameServer>(GameServerScript{
        .answer = status_answer_packet(R"({"players":{"online":)" + std::to_string(index) + "}}"), .gate = gate}));
    servers.push_back(server_at(games.back()->port()));
  }
  // Longer than the gate's guard: a ping is never given up while its answer is held.
  PingOptions options = quick_options();
  options.timeouts = {.connect = 30s, .io = 30s, .exchange = 30s};
  const auto statuses = ping_servers(servers, options);
  // With a limit of, say, 8 pings at a time, no more than 8 servers could be waiting together and
  // this would fail.
  EXPECT_EQ(gate->most_waiting(), static_cast<std::size_t>(kServers));
  for (int index = 0; index < kServers; ++index) EXPECT_EQ(statuses[index].players, static_cast<std::uint32_t>(index));
}

TEST(ChoosePingTarget, FollowsTheLowestPrioritySrvRecord) {
  struct Case {
    const char* what;
    std::vector<platform::SrvRecord> records;
    PingTarget expected;
  };
  // In each record the first number is the priority and the third the port. Targets are lowered in
  // case and lose their trailing dots; one with a single label, or one that names the record
  // itself, is ignored in favour of the server's own address and port 25565.
  const Case cases[] = {
      {"lowest priority wins", {{10, 0, 25570, "a.example.net"}, {5, 0, 25571, "b.example.net"}}, {"b.example.net", 25571}},
      {"first on a tie", {{5, 0, 1, "first.example.net"}, {5, 0, 2, "second.example.net"}}, {"first.example.net", 1}},
      {"trailing dot and case", {{1, 0, 3, "Target.Example.NET.."}}, {"target.example.net", 3}},
      {"single-label target", {{1, 0, 3, "localhost"}}, {"play.example.net", 25565}},
      {"target pointing at the record itself",
       {{1, 0, 3, "_minecraft._tcp.play.example.net"}},
       {"play.example.net", 25565}},
      {"no records", {}, {"play.example.net", 25565}},
  };
  Server server;
  server.address = "play.example.net";
  for (const Case& c : cases) {
    // Captures the name that was looked up, which carries the service prefix before the server's
    // address.
    std::string asked;
    const auto lookup = [&](std::string_view name) -> Result<std::vector<platform::SrvRecord>> {
      asked = name;
      return c.records;
    };
    EXPECT_EQ(choose_ping_target(server, lookup), c.expected) << c.what;
    EXPECT_EQ(asked, "_minecraft._tcp.play.example.net");
  }
  // With a port there is no lookup at all.
  server.port = 25566;
  EXPECT_EQ(choose_ping_target(server, [](std::string_view) -> Result<std::vector<platform::SrvRecord>> {
              // Marks the test as failed without leaving the lambda, which still has to return a
              // result.
              ADD_FAILURE() << "looked up";
              return fail("x");
            }),
            (PingTarget{"play.example.net", 25566}));
}

TEST(SrvLookup, TheSystemResolverReadsARealDnsAnswer) {
  FakeGameServer game({.answer = status_answer_packet(R"({"description":"via SRV"})")});
  // The record with priority 5 leads to the fake server and the one with 10 to another host, so
  // reading the priorities wrongly would miss the game.
  const auto dns = testing::LoopbackDns::start({
      {"_minecraft._tcp.play.example.net", "127.0.0.1", game.port(), 5},
      {"_minecraft._tcp.play.example.net", "far.example.net", 9, 10},
  });
  ASSERT_NE(dns, nullptr) << "the loopback name server did not start (scripts/setup installs dnsmasq-base)";
  auto records = platform::query_srv_records("_minecraft._tcp.play.example.net");
  ASSERT_TRUE(records) << records.error().text();
  EXPECT_EQ(records->size(), 2u);
  // A name without records comes back as a failure here, not as an empty list.
  EXPECT_FALSE(platform::query_srv_records("_minecraft._tcp.nothing.example.net"));

  Server server;
  server.address = "play.example.net";
  PingOptions options = quick_options();
  options.srv_lookup = platform::query_srv_records;
  const ServerStatus status = ping_server(server, options);
  EXPECT_EQ(status.motd, "via SRV");
  ASSERT_EQ(game.handshakes().size(), 1u);
  // The handshake names the SRV target, not the address the user entered.
  EXPECT_EQ(game.handshakes()[0].host, "127.0.0.1");
  EXPECT_EQ(game.handshakes()[0].port, game.port());
}

// A test executable, whatever list it pings, contacts loopback addresses only and asks no name
// server but its test's own.
TEST(TestExecutablePing, ReachesOnlyLoopbackAddresses) {
  const std::pair<const char*, bool> hosts[] = {
      {"127.0.0.1", true},       {"127.45.6.7", true},   {"mc.hypixel.net", false}, {"2b2t.org", false},
      {"192.0.2.7", false},      {"128.0.0.1", false},   {"localhost", false},      {"127.0.0.1.nip.io", false},
  };
  for (const auto& [host, allowed] : hosts) EXPECT_EQ(platform::may_contact_game_host(host), allowed) << host;

  // Takes away the test name server, so a lookup has to fail instead of turning to the machine's
  // own resolver.
  platform::set_srv_test_nameserver(std::nullopt);
  const auto refused = platform::query_srv_records("_minecraft._tcp.mc.hypixel.net");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "DNS çözümleyicisi başlatılamadı.");
  Server named;
  named.address = "mc.hypixel.net";
  PingOptions options = quick_options();
  options.srv_lookup = platform::query_srv_records;
  // The refused lookup must not surface as an error: the ping still ends in the ordinary offline
  // status.
  EXPECT_EQ(ping_server(named, options), offline_status());
}

}  // namespace
}  // namespace zenvar

/*
 * Drives the HTTP bridge from outside, over real connections and with request text built by hand,
 * against a fake core. The fixture opens a bridge in a temporary data folder and keeps its
 * endpoint; the request helpers take port and token from there, so a test that opens another
 * bridge talks to the newer one from then on. A test that needs the core busy holds it before
 * sending and releases it before reading the answers. The publication tests do without the
 * fixture, because they watch bridge.json through a bridge's start and end.
 */
#include "zclient/bridge_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge_client.h"
#include "fake_bridge_core.h"
#include "support/temp_dir.h"
#include "zclient/bridge_file.h"

namespace zenvar {
namespace {

using testing::BridgeAnswer;
using testing::BridgeConnection;
using testing::bridge_request_text;
using testing::bridge_exchange;

class BridgeServer : public ::testing::Test {
 protected:
  void open(BridgeServices services) {
    auto opened = open_bridge(std::move(services), data.path());
    ASSERT_TRUE(opened) << opened.error().text();
    endpoint = *opened;
  }
  void SetUp() override { open(testing::fake_bridge_services(core)); }

  std::string request(std::string_view method, std::string_view path, std::string_view body = {}) const {
    return bridge_request_text(method, path, endpoint.port, endpoint.token, body);
  }
  // Each header must bring its own CRLF: the one added here is the blank line that ends the
  // headers. No Content-Length is added, so a case with a body has to declare it itself.
  std::string with_headers(std::string_view headers, std::string_view body = {}) const {
    return "GET /v1/ping HTTP/1.1\r\n" + std::string(headers) + "\r\n" + std::string(body);
  }
  std::string host() const { return "Host: 127.0.0.1:" + std::to_string(endpoint.port) + "\r\n"; }
  std::string bearer() const { return "Authorization: Bearer " + endpoint.token + "\r\n"; }

  testing::TempDir data;
  testing::FakeBridgeCore core;
  BridgeEndpoint endpoint;
};

// info starts zeroed, so a path that stat cannot find gives mode 0, which matches neither 0600 nor
// 0700.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST_F(BridgeServer, PublishesPortAndTokenPrivatelyAndAnswersInItsFixedFormat) {
  ASSERT_EQ(endpoint.token.size(), 64U);
  EXPECT_EQ(endpoint.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  const auto file = data / "zclient" / "game" / "bridge.json";
  EXPECT_EQ(testing::read_file_text(file),
            R"({"port":)" + std::to_string(endpoint.port) + R"(,"token":")" + endpoint.token + R"("})");
  EXPECT_EQ(mode_of(file), 0600U);
  EXPECT_EQ(mode_of(data / "zclient" / "game"), 0700U);
  EXPECT_EQ(mode_of(data / "zclient"), 0700U);

  BridgeConnection connection(endpoint.port);
  connection.send(request("GET", "/v1/ping"));
  EXPECT_EQ(connection.receive_all(),
            "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 11\r\n"
            "Connection: close\r\nCache-Control: no-store\r\n\r\n{\"ok\":true}");
}

TEST_F(BridgeServer, EachStartHasItsOwnToken) {
  const BridgeEndpoint first = endpoint;
  open(testing::fake_bridge_services(core));
  EXPECT_NE(first.token, endpoint.token);
  // request() now uses the second endpoint, so the first bridge receives a token and a Host port
  // that are not its own. Its 403 also shows that it still answers after the second has opened.
  EXPECT_EQ(bridge_exchange(first.port, request("GET", "/v1/ping")).status, 403) << "the old token opens only the old bridge";
}

TEST_F(BridgeServer, OnlyRequestsWithTheTokenAndALoopbackHostPass) {
  std::string wrong_token = endpoint.token;
  // Only the last digit changes, and to another hex digit, so a check of just the length, the
  // alphabet or the first 63 characters would let this token through.
  wrong_token.back() = wrong_token.back() == '0' ? '1' : '0';
  const std::string port = std::to_string(endpoint.port);
  struct Case {
    std::string name;
    std::string headers;
    int status;
  };
  // Every case asks for the same route, so the status depends on the headers alone. Host has to
  // name the loopback with this bridge's port; header names may be in any case, but the word
  // Bearer may not. With two Authorization headers the later one decides: good then wrong gives
  // 403, x then good gives 200.
  const std::vector<Case> cases{
      {"token and host", host() + bearer(), 200},
      {"localhost and the port", "Host: localhost:" + port + "\r\n" + bearer(), 200},
      {"no token", host(), 403},
      {"a wrong token of the same length", host() + "Authorization: Bearer " + wrong_token + "\r\n", 403},
      {"bearer in lower case", host() + "authorization: bearer " + endpoint.token + "\r\n", 403},
      {"a foreign host", "Host: evil.example:" + port + "\r\n" + bearer(), 403},
      {"another port", "Host: 127.0.0.1:1\r\n" + bearer(), 403},
      {"no host", bearer(), 403},
      {"header names in any case", "HOST: 127.0.0.1:" + port + "\r\nAUTHORIZATION: Bearer " + endpoint.token + "\r\n",
       200},
      {"the last of two tokens counts", host() + bearer() + "Authorization: Bearer " + wrong_token + "\r\n", 403},
      {"the last of two tokens counts, good last", host() + "Authorization: x\r\n" + bearer(), 200},
  };
  for (const Case& c : cases) {
    const BridgeAnswer answer = bridge_exchange(endpoint.port, with_headers(c.headers));
    EXPECT_EQ(answer.status, c.status) << c.name;
    if (c.status == 403) {
      EXPECT_EQ(answer.body, (nlohmann::json{{"error", "Yetkisiz istek."}})) << c.name;
    }
  }
}

TEST_F(BridgeServer, MalformedOrOversizedRequestsCannotBeRead) {
  const std::string unreadable = R"({"error":"İstek okunamadı."})";
  // 2 + 8190 = 8192 bytes. JSON allows trailing spaces, so the body stays valid, and the one more
  // space in the 8193 case changes nothing but the size.
  const std::string body_8192 = "{}" + std::string(8190, ' ');
  struct Case {
    std::string name;
    std::string request;
    int status;
  };
  // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer can hold. With a length
  // of 2, "{}{" is read as "{}"; if the third byte were taken in, the body would no longer be
  // valid JSON and the status could not be 200.
  const std::vector<Case> cases{
      {"a body of exactly 8192 bytes", with_headers(host() + bearer() + "Content-Length: 8192\r\n", body_8192), 200},
      {"a body of 8193 bytes", with_headers(host() + bearer() + "Content-Length: 8193\r\n", body_8192 + " "), 400},
      {"a declared body of 100 MB", with_headers(host() + bearer() + "Content-Length: 104857600\r\n", "{}"), 400},
      {"Content-Length +2", with_headers(host() + bearer() + "Content-Length: +2\r\n", "{}"), 200},
      {"Content-Length -1", with_headers(host() + bearer() + "Content-Length: -1\r\n"), 400},
      {"Content-Length 12a", with_headers(host() + bearer() + "Content-Length: 12a\r\n"), 400},
      {"an empty Content-Length", with_headers(host() + bearer() + "Content-Length:\r\n"), 400},
      {"Content-Length beyond 64 bits", with_headers(host() + bearer() + "Content-Length: 18446744073709551616\r\n"),
       400},
      {"extra bytes after the body are ignored", with_headers(host() + bearer() + "Content-Length: 2\r\n", "{}{"), 200},
      {"10,000 headers", with_headers(host() + bearer() + [] {
                                        std::string many;
                                        for (int i = 0; i < 10000; ++i) many += "X-Filler: a\r\n";
                                        return many;
                                      }()),
       400},
      {"a header that is not UTF-8", with_headers(host() + bearer() + "X-Name: \xff\xfe\r\n"), 400},
      {"a request line of one word", "PING\r\n" + host() + bearer() + "\r\n", 400},
  };
  for (const Case& c : cases) {
    BridgeConnection connection(endpoint.port);
    connection.send(c.request);
    const std::string raw = connection.receive_all();
    const BridgeAnswer answer = testing::parse_bridge_answer(raw);
    EXPECT_EQ(answer.status, c.status) << c.name;
    if (c.status == 400) {
      EXPECT_EQ(answer.body.dump(), unreadable) << c.name;
    }
  }
}

TEST_F(BridgeServer, OnlyExactMethodsAndPathsReachARoute) {
  const nlohmann::json unknown{{"error", "Bilinmeyen istek."}};
  // These requests carry a good token and host, so they get past the 403 check and fail on the
  // route. The match is literal: the query string is not cut off for /v1/ping, a trailing slash is
  // not dropped, and neither method nor path is folded to one case.
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"get", "/v1/ping"}, {"POST", "/v1/ping"}, {"GET", "/v1/ping?x=1"}, {"GET", "/v1/ping/"},
           {"GET", "/v1/image"}, {"DELETE", "/v1/accounts"}, {"GET", "/V1/PING"}}) {
    const BridgeAnswer answer = bridge_exchange(endpoint.port, request(method, path));
    EXPECT_EQ(answer.status, 400) << method << " " << path;
    EXPECT_EQ(answer.body, unknown) << method << " " << path;
  }
  // The same method and path without a body answer 200, so the lone brace is what fails here: a
  // body is parsed even for a GET of /v1/ping.
  const BridgeAnswer broken = bridge_exchange(endpoint.port, request("GET", "/v1/ping", "{"));
  EXPECT_EQ(broken.status, 400);
  EXPECT_NE(broken.body["error"].get<std::string>(), "Bilinmeyen istek.") << "the JSON reader's own message";
}

TEST_F(BridgeServer, AnIdleConnectionTimesOutWhileOthersAreServed) {
  BridgeServices services = testing::fake_bridge_services(core);
  services.request_deadline = std::chrono::milliseconds(100);
  open(std::move(services));
  BridgeConnection idle(endpoint.port);
  idle.send("GET /v1/ping HTTP/1.1\r\n");
  EXPECT_EQ(bridge_exchange(endpoint.port, request("GET", "/v1/ping")).status, 200);
  const BridgeAnswer timed_out = idle.answer();
  EXPECT_EQ(timed_out.status, 400);
  EXPECT_EQ(timed_out.body, (nlohmann::json{{"error", "İstek okunamadı."}}));
}

TEST_F(BridgeServer, ARequestThatTricklesIsCutAtItsDeadline) {
  BridgeServices services = testing::fake_bridge_services(core);
  // At 20 ms a byte about ten bytes arrive in 200 ms, while the token's 64 characters alone need
  // 1280 ms.
  services.request_deadline = std::chrono::milliseconds(200);
  open(std::move(services));
  // A byte every 20 ms: no single read waits long, but the whole request would take seconds.
  BridgeConnection trickle(endpoint.port);
  // Lets the sender stop early; otherwise the join below could wait until the whole text had been
  // sent. The thread holds it by reference, so it must be joined before these locals go.
  std::atomic<bool> answered = false;
  std::thread sender([&, text = request("GET", "/v1/ping")] {
    for (const char byte : text) {
      if (answered || !trickle.send(std::string_view(&byte, 1))) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const BridgeAnswer answer = trickle.answer();
  answered = true;
  sender.join();
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body, (nlohmann::json{{"error", "İstek okunamadı."}}));
}

TEST_F(BridgeServer, SendersThatTrickleCannotKeepAPromptClientOut) {
  // 32 connections send a request one byte a second, and connect again when they are closed.
  constexpr int kSlowClients = 32;
  std::atomic<bool> done = false;
  std::mutex connected_lock;
  std::condition_variable connected;
  bool all_connected = false;
  std::thread slow([&, text = request("GET", "/v1/accounts")] {
    std::vector<std::unique_ptr<BridgeConnection>> clients(kSlowClients);
    std::vector<std::size_t> sent(kSlowClients, 0);
    while (!done) {
      for (int i = 0; i < kSlowClients; ++i) {
        // A client that is missing or can no longer send is replaced. The new one sends character
        // 0 at once and its count goes from 0 to 1 below, so its next turn sends character 1. The
        // modulo starts the text over once it has been sent whole.
        if (clients[i] == nullptr || !clients[i]->send(text.substr(sent[i] % text.size(), 1))) {
          clients[i] = std::make_unique<BridgeConnection>(endpoint.port);
          clients[i]->send(text.substr(0, 1));
          sent[i] = 0;
        }
        ++sent[i];
      }
      {
        const std::scoped_lock guard(connected_lock);
        // Changed under the lock, so that the waiting test cannot check the flag, miss the notify
        // and then sleep.
        all_connected = true;
      }
      connected.notify_all();
      // One second per round, cut into 100 ms steps so that the thread sees done soon and join()
      // does not wait for a full round.
      for (int tick = 0; tick < 10 && !done; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  {
    std::unique_lock guard(connected_lock);
    connected.wait(guard, [&] { return all_connected; });
  }
  for (int poll = 0; poll < 10; ++poll) {
    EXPECT_EQ(bridge_exchange(endpoint.port, request("GET", "/v1/ping")).status, 200) << "poll " << poll;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  done = true;
  slow.join();
}

TEST_F(BridgeServer, ServesSixteenConnectionsAtOnceAndClosesTheSeventeenthUnanswered) {
  // Must come before the first request, or the calls would return at once and free their slots.
  core.hold();
  std::vector<std::unique_ptr<BridgeConnection>> busy;
  for (std::uint32_t i = 0; i < kBridgeMaxConnections; ++i) {
    busy.push_back(std::make_unique<BridgeConnection>(endpoint.port));
    busy.back()->send(request("GET", "/v1/accounts"));
  }
  // Connecting is not enough, since the bridge may not have picked a connection up yet. Once this
  // many callers wait in the core, each slot is surely taken when the extra client arrives.
  core.wait_for_callers(static_cast<int>(kBridgeMaxConnections));
  BridgeConnection extra(endpoint.port);
  EXPECT_EQ(extra.receive_all(), "") << "closed without a byte";
  core.release();
  for (auto& connection : busy) EXPECT_EQ(connection->answer().status, 200);
  busy.clear();
  // A slot is free once its thread has closed the connection, just after the client saw the end.
  int status = 0;
  for (int attempt = 0; attempt < 10000 && status != 200; ++attempt) {
    status = bridge_exchange(endpoint.port, request("GET", "/v1/ping")).status;
  }
  EXPECT_EQ(status, 200) << "the slots are free again";
}

TEST(BridgeStart, AFolderThatCannotBeWrittenLeavesNoBridge) {
  const testing::TempDir data;
  // A plain file named zclient blocks the folder for any user, root included, which permission
  // bits would not.
  testing::write_file(data / "zclient", "a file where the folder belongs");
  testing::FakeBridgeCore core;
  const auto opened = open_bridge(testing::fake_bridge_services(core), data.path());
  EXPECT_FALSE(opened);
}

// The launcher's bridge.json: a stale one (a launcher killed before it could take its own away)
// is replaced at start, and the launcher's end takes the file away while it names this bridge.
TEST(BridgePublication, ReplacesAStaleFileAtStartAndWithdrawsItsOwnAtTheEnd) {
  const testing::TempDir data;
  const auto file = data / "zclient" / "game" / "bridge.json";
  // Well formed, with a port and a 64-character token, so it is not replaced merely for being
  // unreadable.
  const std::string stale = R"({"port":4242,"token":")" + std::string(64, 'a') + R"("})";
  testing::write_file(file, stale);
  testing::FakeBridgeCore core;
  BridgePublication publication;
  publication.start(testing::fake_bridge_services(core), data.path());
  const std::string published = testing::read_file_text(file);
  ASSERT_NE(published, stale);
  const auto fields = nlohmann::json::parse(published);
  // Port and token come from the file alone, as a client would get them, so the 200 proves that
  // the file and the running bridge agree.
  const auto port = fields.at("port").get<std::uint16_t>();
  const auto token = fields.at("token").get<std::string>();
  EXPECT_EQ(bridge_exchange(port, bridge_request_text("GET", "/v1/ping", port, token)).status, 200);

  publication.withdraw();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::is_directory(file.parent_path())) << "the game folder stays";
  EXPECT_TRUE(remove_bridge_file(data.path(), port, token)) << "no file is no failure";
  // A start that comes after the end (the core's thread may still be on its way) publishes nothing.
  publication.start(testing::fake_bridge_services(core), data.path());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(BridgePublication, AFileThatNamesAnotherBridgeIsLeftToIt) {
  const testing::TempDir data;
  const auto file = data / "zclient" / "game" / "bridge.json";
  testing::FakeBridgeCore core;
  BridgePublication publication;
  publication.start(testing::fake_bridge_services(core), data.path());
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::string later = R"({"port":4243,"token":")" + std::string(64, 'b') + R"("})";
  testing::write_file(file, later);
  publication.withdraw();
  EXPECT_EQ(testing::read_file_text(file), later);
}

// A launcher ended by force (its window stuck) takes its own bridge.json away as its end does, and
// only its own: a file that another launcher wrote since (as long as this one's, as another
// bridge's text mostly is), or that holds more than this bridge's text, stays.
TEST(BridgePublication, AForcedEndWithdrawsOnlyItsOwnFile) {
  const testing::TempDir data;
  const auto file = data / "zclient" / "game" / "bridge.json";
  testing::FakeBridgeCore core;
  BridgePublication publication;
  publication.start(testing::fake_bridge_services(core), data.path());
  const std::string published = testing::read_file_text(file);
  std::string same_length = published;
  // The searched text is 9 characters long with its quotes, so this is the index of the token's
  // first digit.
  const std::size_t token = same_length.find(R"("token":")") + 9;
  same_length[token] = same_length[token] == 'b' ? 'c' : 'b';
  const std::string others[] = {R"({"port":4243,"token":")" + std::string(64, 'b') + R"("})", published + "\n",
                                same_length};
  for (const std::string& other : others) {
    SCOPED_TRACE(other);
    testing::write_file(file, other);
    publication.withdraw_by_force();
    EXPECT_EQ(testing::read_file_text(file), other);
  }
  testing::write_file(file, published);
  // The three calls before this one left the file alone and did not use the withdrawal up: with
  // the bridge's own text back, the next call still removes it.
  publication.withdraw_by_force();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::is_directory(file.parent_path())) << "the game folder stays";
}

// The pairs differ at the last byte, at the first byte and in length, so comparing only a prefix
// would pass some of them.
TEST(BridgeSecrets, ComparisonNeedsEveryByte) {
  EXPECT_TRUE(secrets_match("abc", "abc"));
  EXPECT_FALSE(secrets_match("abd", "abc"));
  EXPECT_FALSE(secrets_match("xbc", "abc"));
  EXPECT_FALSE(secrets_match("abcd", "abc"));
  EXPECT_FALSE(secrets_match("", "abc"));
}

}  // namespace
}  // namespace zenvar

/*
 * Takes the Spotify commands from their JSON arguments to the HTTP requests they cause and back to
 * the answer. The dispatcher finds its session through a process-wide pointer, which the fixture
 * sets to its own session for the length of a test. That session works on the fakes declared
 * before it, so the order of the members is also the order in which they may be used and,
 * reversed, destroyed. Tests of a connected account start with connect(), while the sign-in test
 * plays the browser itself through the loopback callback.
 */
#include "commands/music_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/dispatch_fixture.h"
#include "community/spotify_session_test_hooks.h"
#include "foundation/url.h"
#include "loopback_sockets.h"
#include "support/fake_https_server.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::json_answer;
using testing::AnswerBox;
using testing::make_invocation;
using testing::RecordedAnswer;

// The process's music session is the test's own, on a memory credential store, an opener that
// records and a desktop player that takes every action; the Web API and the accounts service
// are loopback fakes.
struct MusicCommands : ::testing::Test {
  // Declared before the hooks and the session, so it is still there when they are destroyed.
  testing::FakeHttpsServer server;
  testing::ScopedHttpTestHooks hooks{server};
  // The session gets just the raw pointer. Ownership stays here, and the store has to outlive the
  // session.
  std::unique_ptr<platform::CredentialStore> credentials = platform::make_memory_credential_store();
  // Guards opened, because the opener can run on another thread than the test that reads the list.
  // The atomic counter beside it lets a test wait for the opener without taking the lock.
  std::mutex opened_mutex;
  std::vector<std::string> opened;
  std::atomic<std::size_t> opened_count = 0;
  std::atomic<std::size_t> desktop_actions = 0;
  // The callbacks capture this and use members declared above, which are therefore already
  // constructed when the session is.
  SpotifySession session{SpotifyEnvironment{.credentials = credentials.get(),
                                            .opener = [this](const std::string& url) -> Status {
                                              std::lock_guard lock(opened_mutex);
                                              opened.push_back(url);
                                              // Raised after the URL is stored and while the lock
                                              // is held, so whoever sees a count of 1 and then
                                              // takes the lock finds the URL in the list.
                                              ++opened_count;
                                              return {};
                                            },
                                            .callback_port = testing::free_tcp_port(),
                                            .sign_in_limit = std::chrono::seconds(30),
                                            .desktop = [this](platform::MediaAction,
                                                              std::int64_t) -> Result<platform::MediaOutcome> {
                                              // Every action is reported as done, so the counter
                                              // is what shows how often the desktop player was
                                              // used.
                                              ++desktop_actions;
                                              return platform::MediaOutcome::Done;
                                            }}};
  // Being declared after the session, it is destroyed first and clears the process-wide pointer
  // while the session still exists. The other order would leave that pointer dangling for a
  // moment.
  struct ProcessSession {
    explicit ProcessSession(SpotifySession& session) { replace_process_spotify_session(&session); }
    ~ProcessSession() { replace_process_spotify_session(nullptr); }
  } process_session{session};
  // The last member, so it is destroyed before the session is taken back from the process.
  std::unique_ptr<CommandDispatcher> dispatcher = make_command_dispatcher(ManagedStates{}, nullptr).value();

  // Waiting before the return keeps the box alive until its resolver has been used.
  RecordedAnswer call(const std::string& command, const std::string& arguments = "{}") {
    AnswerBox box;
    EXPECT_TRUE(dispatcher->dispatch(make_invocation(command, arguments, box.resolver())));
    return box.wait();
  }
  // Leaves a stored refresh token but no access token in use, so the next Web API call has to get
  // "fresh" from the accounts fake first.
  void connect() {
    ASSERT_TRUE(session.store_tokens({{"access_token", "old"}, {"refresh_token", "stored"}, {"expires_in", 3600}}));
    session.clear_token();
    server.on("accounts.spotify.com", "/api/token", json_answer(R"({"access_token":"fresh"})"));
  }
};

TEST_F(MusicCommands, WithoutAStoredAccountNothingReachesTheService) {
  // The port is picked anew for each session, so the expected address is built from the session's
  // environment.
  const std::string redirect = "http://127.0.0.1:" + std::to_string(session.environment().callback_port) + "/callback";
  EXPECT_EQ(call("spotify_status").json, R"({"connected":false,"name":null,"redirect_uri":")" + redirect + R"("})");
  EXPECT_EQ(call("spotify_now_playing").failure(), "Spotify bağlı değil.");
  EXPECT_EQ(call("spotify_control", R"({"action":"play"})").failure(), "Spotify bağlı değil.");
  // Logging out with no account stored is not an error.
  EXPECT_EQ(call("spotify_logout").json, "null");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(MusicCommands, StatusPlaybackAndControlOfAConnectedAccount) {
  connect();
  server.on("api.spotify.com", "/v1/me", json_answer(R"({"display_name":"Deniz","id":"deniz-7"})"));
  // A 204 has no body. For the player it means that nothing is playing, which the command answers
  // with null.
  server.on("api.spotify.com", "/v1/me/player", Answer{.status = 204});
  for (const char* path : {"/v1/me/player/seek", "/v1/me/player/shuffle", "/v1/me/player/pause"}) {
    server.on("api.spotify.com", path, Answer{.status = 204});
  }
  // This reason is what sends the action on to the desktop player.
  server.on("api.spotify.com", "/v1/me/player/next", json_answer(R"({"error":{"reason":"PREMIUM_REQUIRED"}})", 403));

  EXPECT_TRUE(call("spotify_status").json.starts_with(R"({"connected":true,"name":"Deniz","redirect_uri":)"));
  EXPECT_EQ(call("spotify_now_playing").json, "null");

  struct Case {
    const char* arguments;
    const char* failure;  // empty: answers null
  };
  // The first four cases reach the service, in this order, and the list of sent requests below
  // depends on it. The others end earlier at one of two stages: 2.5 and 9223372036854775808, which
  // is one above the largest signed 64-bit integer, cannot be read as a value, whereas -1 and 101
  // are read and then found out of range. Action names are case-sensitive, so "Play" is refused.
  const Case cases[] = {
      {R"({"action":"seek","value":86400000})", ""},
      {R"({"action":"shuffle","value":1})", ""},
      {R"({"action":"pause","value":7})", ""},
      {R"({"action":"next"})", ""},  // refused for want of Premium, taken by the desktop application
      {R"({"action":"seek"})", "Konum geçersiz."},
      {R"({"action":"seek","value":-1})", "Konum geçersiz."},
      {R"({"action":"volume","value":101})", "Ses düzeyi geçersiz."},
      {R"({"action":"Play"})", "Spotify işlemi geçersiz."},
      {R"({"action":"seek","value":2.5})", "invalid args `value` for command `spotify_control`: "},
      {R"({"action":"seek","value":9223372036854775808})", "invalid args `value` for command `spotify_control`: "},
      {R"({"value":1})",
       "invalid args `action` for command `spotify_control`: command spotify_control missing required key action"},
      {R"({"action":null})", "invalid args `action` for command `spotify_control`: invalid type: null"},
  };
  for (const Case& c : cases) {
    const RecordedAnswer answer = call("spotify_control", c.arguments);
    if (*c.failure == '\0') {
      EXPECT_EQ(answer.json, "null") << c.arguments;
    } else {
      // The table gives just the start of the messages that end in a detail of the JSON reader.
      EXPECT_TRUE(answer.failure().starts_with(c.failure)) << c.arguments << ": " << answer.failure();
    }
  }
  // One use for four accepted actions: the three that the Web API took must not be repeated on the
  // desktop.
  EXPECT_EQ(desktop_actions.load(), 1u);
  std::vector<std::string> sent;
  for (const auto& request : server.requests()) {
    // The trailing slash of the prefix leaves out the plain /v1/me/player request made by
    // spotify_now_playing.
    if (request.path.starts_with("/v1/me/player/")) sent.push_back(request.method + " " + request.path + "?" + request.query);
  }
  // A shuffle value of 1 becomes state=true, and the 7 given to pause is dropped. The closing
  // question marks come from the loop above, which adds one even when the query is empty.
  EXPECT_EQ(sent, (std::vector<std::string>{"PUT /v1/me/player/seek?position_ms=86400000",
                                            "PUT /v1/me/player/shuffle?state=true", "PUT /v1/me/player/pause?",
                                            "POST /v1/me/player/next?"}));

  EXPECT_EQ(call("spotify_logout").json, "null");
  EXPECT_TRUE(call("spotify_status").json.starts_with(R"({"connected":false,"name":null,)"));
}

TEST_F(MusicCommands, ASecondSignInWhileTheFirstWaitsIsRefusedAndTheFirstEndsWithTheBrowser) {
  server.on("accounts.spotify.com", "/api/token",
            json_answer(R"({"access_token":"access-1","refresh_token":"refresh-1","expires_in":3600})"));
  AnswerBox first;
  // Dispatched without waiting, because this answer comes after the browser's callback, which the
  // test sends further down.
  ASSERT_TRUE(dispatcher->dispatch(make_invocation("spotify_login", "{}", first.resolver())));
  while (opened_count.load() == 0) std::this_thread::yield();
  // The opener has run by now, so the first sign-in is certainly under way when the second one is
  // sent.
  EXPECT_EQ(call("spotify_login").failure(), "Spotify girişi zaten sürüyor; tarayıcıyı kontrol et.");
  EXPECT_TRUE(first.answers().empty());

  std::string state;
  {
    // The callback has to carry the state from the opened URL, so it is read from there rather
    // than made up.
    std::lock_guard lock(opened_mutex);
    state = *query_param(*Url::parse(opened.front()), "state");
  }
  // Stands in for the browser's redirect after consent and gets back the status line of the
  // session's small HTTP reply.
  EXPECT_EQ(testing::exchange_http(session.environment().callback_port,
                                   "GET /callback?state=" + state + "&code=c HTTP/1.1\r\n\r\n"),
            "HTTP/1.1 200 OK");
  EXPECT_EQ(first.wait().json, "null");
  // The refresh token from the exchange has been stored, so the account would stay connected.
  EXPECT_EQ(session.read_refresh_token(), "refresh-1");
}

}  // namespace
}  // namespace zenvar

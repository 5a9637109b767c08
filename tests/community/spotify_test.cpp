#include "community/spotify_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "foundation/base64.h"
#include "foundation/url.h"
#include "loopback_sockets.h"
#include "support/fake_https_server.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::json_answer;
using testing::exchange_http;
using testing::free_tcp_port;
using testing::FakeHttpsServer;
using testing::ScopedHttpTestHooks;

// Member order matters. The hooks need the server, and the session takes a plain pointer to the
// store and callbacks that use the other members, so it is declared last: built after them and
// destroyed before them.
struct SpotifyTest : ::testing::Test {
  FakeHttpsServer server;
  ScopedHttpTestHooks hooks{server};
  std::unique_ptr<platform::MemoryCredentialStore> store = std::make_unique<platform::MemoryCredentialStore>();
  std::vector<std::string> opened;
  std::atomic<std::size_t> opened_count = 0;  // the browser thread waits on it
  std::mutex opened_mutex;
  // The desktop application's media session: the actions it was asked for, and its answer.
  std::vector<platform::MediaAction> desktop_calls;
  // A test sets this before a command to choose how the desktop application answers the next call.
  platform::MediaOutcome desktop_outcome = platform::MediaOutcome::Done;

  // Waits until that many addresses have been opened in total, counting from the start of the
  // test, and returns the latest. The counter rises after the address is in the list, so the list
  // is not empty once a wait for one or more ends.
  std::string wait_for_opened(std::size_t count) {
    while (opened_count.load() < count) std::this_thread::yield();
    std::lock_guard lock(opened_mutex);
    return opened.back();
  }
  SpotifySession session{SpotifyEnvironment{.credentials = store.get(),
                                            .opener = [this](const std::string& url) -> Status {
                                              // authorize runs on the test's thread while the
                                              // browser thread reads the list, hence the lock.
                                              std::lock_guard lock(opened_mutex);
                                              opened.push_back(url);
                                              ++opened_count;
                                              return {};
                                            },
                                            .callback_port = free_tcp_port(),
                                            .sign_in_limit = std::chrono::seconds(20),
                                            .desktop = [this](platform::MediaAction action,
                                                              std::int64_t) -> Result<platform::MediaOutcome> {
                                              desktop_calls.push_back(action);
                                              return desktop_outcome;
                                            }}};

  // Leaves a refresh token in the store but no cached access token, so the first call that needs
  // one must go to the token endpoint.
  void sign_in_stored() {
    ASSERT_TRUE(session.store_tokens({{"access_token", "old"}, {"refresh_token", "stored-refresh"}, {"expires_in", 3600}}));
    session.clear_token();
  }
  // Counts recorded requests by path alone, whatever their host or query.
  std::size_t requests_to(std::string_view path) const {
    std::size_t count = 0;
    for (const auto& request : server.requests()) count += request.path == path;
    return count;
  }
};

TEST_F(SpotifyTest, SignsInWithPkceThroughTheLoopbackListener) {
  server.on("accounts.spotify.com", "/api/token",
            json_answer(R"({"access_token":"access-1","refresh_token":"refresh-1","expires_in":10})"));
  std::string first_answers;
  // authorize does not return until the callback has arrived, so the browser's part needs its own
  // thread.
  std::thread browser([&] {
    const Url url = *Url::parse(wait_for_opened(1));
    const std::string state = *query_param(url, "state");
    const std::uint16_t port = session.environment().callback_port;
    // A wrong path and a wrong method each get a 404 and must not end the wait: the real callback
    // comes after them on the same port.
    first_answers = exchange_http(port, "GET /favicon.ico HTTP/1.1\r\n\r\n") + "|" +
                    exchange_http(port, "POST /callback HTTP/1.1\r\n\r\n");
    // The state must be the one from the opened address, as the listener compares the two.
    exchange_http(port, "GET /callback?state=" + state + "&code=the-code HTTP/1.1\r\nHost: x\r\n\r\n");
  });
  const Status signed_in = session.authorize();
  // Joined before any check, because a fatal check returns from the test and a thread that is
  // still joinable ends the program when destroyed. The join also makes first_answers ready to
  // read.
  browser.join();
  ASSERT_TRUE(signed_in) << signed_in.error().text();
  EXPECT_EQ(first_answers, "HTTP/1.1 404 Not Found|HTTP/1.1 404 Not Found");
  EXPECT_EQ(session.read_refresh_token(), "refresh-1");
  EXPECT_EQ(session.cached_token(), "access-1");  // 10 s is raised to 60 s

  const Url url = *Url::parse(opened.front());
  EXPECT_EQ(url.host(), "accounts.spotify.com");
  EXPECT_EQ(query_param(url, "redirect_uri"), session.redirect_uri());
  EXPECT_EQ(query_param(url, "code_challenge_method"), "S256");
  const auto token_request = server.requests().back();
  // The form body has the shape of a query string, so it is put behind a dummy address to reuse
  // the URL parser.
  const Url form = *Url::parse("https://x/?" + token_request.body);
  const std::string verifier = *query_param(form, "code_verifier");
  EXPECT_EQ(verifier.size(), 64u);
  EXPECT_EQ(query_param(form, "code"), "the-code");
  // S256 sends the SHA-256 hash of the verifier: 32 bytes make 43 base64url characters without
  // padding.
  EXPECT_EQ(query_param(url, "code_challenge")->size(), 43u);
}

TEST_F(SpotifyTest, CallbackRefusals) {
  struct Case {
    const char* query;  // after the state
    const char* error;
    bool right_state;
  };
  // The rows fix the order of the checks. An error wins over a code sent beside it, and a wrong
  // state wins over an error, so a callback that does not belong to this sign-in cannot choose the
  // message.
  const Case cases[] = {
      {"&error=access_denied&code=x", "Spotify izni reddedildi.", true},
      {"&error=server_error", "Spotify yetkilendirmesi başarısız: server_error", true},
      {"&error=access_denied", "Spotify yanıtı doğrulanamadı (state eşleşmiyor).", false},
      {"", "Spotify yetki kodu eksik.", true},
  };
  // The opened addresses pile up over the cases. Waiting for the count of this round keeps the
  // thread from taking the previous case's address with its old state.
  std::size_t round = 0;
  for (const Case& c : cases) {
    ++round;
    std::string page;
    std::thread browser([&] {
      const std::string opened_url = wait_for_opened(round);
      const std::string state = c.right_state ? *query_param(*Url::parse(opened_url), "state") : "wrong";
      page = exchange_http(session.environment().callback_port,
                           "GET /callback?state=" + state + c.query + " HTTP/1.1\r\n\r\n");
    });
    const Status result = session.authorize();
    browser.join();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), c.error);
    // The browser is told of the failure as well, not just the caller.
    EXPECT_EQ(page, "HTTP/1.1 400 Bad Request");
  }
  // None of the refused rounds may leave a token behind.
  EXPECT_FALSE(session.read_refresh_token());
}

TEST_F(SpotifyTest, ControlChecksValuesAndFallsBackToTheDesktopApp) {
  sign_in_stored();
  server.on("accounts.spotify.com", "/api/token", json_answer(R"({"access_token":"fresh"})"));
  server.on("api.spotify.com", "/v1/me/player/seek", Answer{.status = 204});
  server.on("api.spotify.com", "/v1/me/player/shuffle", Answer{.status = 204});
  server.on("api.spotify.com", "/v1/me/player/next",
            json_answer(R"({"error":{"status":403,"message":"Player command failed: Premium required","reason":"PREMIUM_REQUIRED"}})", 403));
  server.on("api.spotify.com", "/v1/me/player/volume",
            json_answer(R"({"error":{"status":403,"reason":"PREMIUM_REQUIRED"}})", 403));
  // Gives the error text, or an empty string when the command succeeded.
  auto error_of = [&](std::string_view action, std::optional<std::int64_t> value) {
    const Status done = control_spotify_player(session, action, value);
    return done ? std::string() : done.error().text();
  };
  // One past the limit: 86,400,000 ms is 24 hours, and that value itself is accepted further down.
  EXPECT_EQ(error_of("seek", 86'400'001), "Konum geçersiz.");
  EXPECT_EQ(error_of("seek", -1), "Konum geçersiz.");
  EXPECT_EQ(error_of("volume", 101), "Ses düzeyi geçersiz.");
  // Action names are compared exactly, so a capital letter makes this one unknown.
  EXPECT_EQ(error_of("Play", std::nullopt), "Spotify işlemi geçersiz.");
  // Bad input is refused before a token is fetched, although none is cached at this point.
  EXPECT_TRUE(server.requests().empty());

  EXPECT_EQ(error_of("seek", 86'400'000), "");
  // A shuffle value of 2 is not refused; it goes out as state=false, as the recorded query shows.
  EXPECT_EQ(error_of("shuffle", 2), "");
  // The order is token, seek, shuffle: the first valid command fetches the token and the second
  // finds it cached.
  const auto requests = server.requests();
  EXPECT_EQ(requests[0].path, "/api/token");
  EXPECT_EQ(requests[1].query, "position_ms=86400000");
  EXPECT_EQ(requests[1].header("Authorization"), "Bearer fresh");
  EXPECT_EQ(requests[2].query, "state=false");
  EXPECT_EQ(requests_to("/api/token"), 1u);  // the refreshed token is reused

  // The service refuses for want of Premium, the desktop application then does it, and the caller
  // sees plain success.
  EXPECT_EQ(error_of("next", std::nullopt), "");
  EXPECT_EQ(desktop_calls, std::vector<platform::MediaAction>{platform::MediaAction::Next});
  desktop_outcome = platform::MediaOutcome::Refused;
  EXPECT_EQ(error_of("next", std::nullopt), "Spotify bu işlemi şu anda kabul etmedi.");
  desktop_outcome = platform::MediaOutcome::NoPlayer;
  EXPECT_EQ(error_of("next", std::nullopt),
            "Premium olmadan kontrol için Spotify masaüstü uygulamasının bu bilgisayarda açık olması gerekir.");
  // Volume has no fallback to the desktop application: with NoPlayer still set, a fallback would
  // have given the message above instead.
  EXPECT_EQ(error_of("volume", 50), "Bu işlem Spotify Premium gerektirir.");
}

TEST_F(SpotifyTest, ExpiredTokensAreRefreshedOnceAndARevokedSessionIsForgotten) {
  sign_in_stored();
  int token_answers = 0;
  // Numbers the tokens t1, t2 and so on, so the profile endpoint can reject the first and accept
  // the next. The answers carry no new refresh token, so the stored one has to stay in use.
  server.on("accounts.spotify.com", "/api/token", [&](const testing::RecordedRequest&) {
    ++token_answers;
    return json_answer(R"({"access_token":"t)" + std::to_string(token_answers) + R"("})");
  });
  server.on("api.spotify.com", "/v1/me", [](const testing::RecordedRequest& request) {
    if (request.header("Authorization") == "Bearer t1") return json_answer(R"({"error":{"status":401}})", 401);
    return json_answer(R"({"id":"user-7"})");
  });
  auto status = fetch_spotify_profile(session);
  ASSERT_TRUE(status) << status.error().text();
  EXPECT_EQ(*status, (SpotifyStatus{true, "user-7", session.redirect_uri()}));
  // One fetch for the missing token and one after the 401. A third would mean that a renewed token
  // was thrown away.
  EXPECT_EQ(token_answers, 2);

  // Without a cached token the next call must refresh, and so meets the revoked answer.
  session.clear_token();
  server.on("accounts.spotify.com", "/api/token",
            json_answer(R"({"error":"invalid_grant","error_description":"Refresh token revoked"})", 400));
  auto revoked = fetch_spotify_profile(session);
  ASSERT_FALSE(revoked);
  EXPECT_EQ(revoked.error().text(), "Spotify oturumu sona erdi. Yeniden bağlan.");
  const std::size_t before = server.requests().size();
  // The failed refresh removed the stored token, so the same call now reports a disconnected
  // account instead of an error, and sends nothing.
  EXPECT_EQ(*fetch_spotify_profile(session), (SpotifyStatus{false, std::nullopt, session.redirect_uri()}));
  EXPECT_EQ(server.requests().size(), before);
}

TEST_F(SpotifyTest, NowPlaying) {
  sign_in_stored();
  server.on("accounts.spotify.com", "/api/token", json_answer(R"({"access_token":"t"})"));
  // Each oddity here shows in the expected text: the artist without a name is skipped, the image
  // 300 wide is chosen from three, a volume of 150 is cut to 100, and the missing duration becomes
  // 0.
  server.on("api.spotify.com", "/v1/me/player",
            json_answer(R"({"is_playing":false,"progress_ms":1200,"shuffle_state":true,)"
                        R"("device":{"id":"d1","name":"Masa","volume_percent":150},)"
                        R"("item":{"name":"Şarkı","artists":[{"name":"A"},{"x":1},{"name":"B"}],)"
                        R"("album":{"name":"Albüm","images":[{"url":"big","width":640},{"url":"mid","width":300},{"url":"small","width":64}]},)"
                        R"("external_urls":{"spotify":"https://open.spotify.com/track/1"}}})"));
  server.on("api.spotify.com", "/v1/me/player/devices", json_answer(R"({"devices":[{"id":"d1"}]})"));
  auto playing = fetch_spotify_playback(session);
  ASSERT_TRUE(playing) << playing.error().text();
  // Two layers: the result says that the call worked, the optional inside says that there is
  // something to show.
  ASSERT_TRUE(*playing);
  EXPECT_EQ(serialize_now_playing(*playing),
            R"({"title":"Şarkı","artists":"A, B","album":"Albüm","image":"mid","url":"https://open.spotify.com/track/1",)"
            R"("duration_ms":0,"progress_ms":1200,"is_playing":false,"shuffle":true,"device":"Masa","volume":100})");
  // Paused on a device that has gone: nothing to show.
  server.on("api.spotify.com", "/v1/me/player/devices", json_answer(R"({"devices":[]})"));
  EXPECT_EQ(*fetch_spotify_playback(session), std::nullopt);
  // A 204 carries no body and means that nothing is playing, which is no error.
  server.on("api.spotify.com", "/v1/me/player", Answer{.status = 204});
  EXPECT_EQ(*fetch_spotify_playback(session), std::nullopt);
}

// The refresh token is kept only in the keyring: one that could not keep it ends the sign-in
// before the browser opens, and forgetting the session fails with the keyring's state.
TEST_F(SpotifyTest, AKeyringThatCannotKeepTheTokenEndsTheSignInBeforeTheBrowser) {
  for (const auto problem : {platform::KeyringProblem::Unavailable, platform::KeyringProblem::Locked}) {
    // Makes the store act as if the keyring had this problem, for the sign-in and for forget
    // alike.
    store->simulate(problem);
    const Status signed_in = session.authorize();
    ASSERT_FALSE(signed_in);
    EXPECT_EQ(signed_in.error().text(),
              "Oturum masaüstünün anahtarlığına kaydedilemeyeceği için giriş başlatılmadı: " + platform::keyring_error(problem).text());
    EXPECT_EQ(session.forget().error().text(), platform::keyring_error(problem).text());
  }
  // Failing early spares the user a consent page whose token would be lost at the end.
  EXPECT_EQ(opened_count.load(), 0u);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(SpotifyTest, NothingStoredMeansNotConnectedAndNoRequest) {
  EXPECT_EQ(control_spotify_player(session, "play", std::nullopt).error().text(), "Spotify bağlı değil.");
  // Forgetting succeeds when there is nothing to forget.
  EXPECT_TRUE(session.forget());
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace zenvar

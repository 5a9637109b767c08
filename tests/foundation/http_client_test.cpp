/*
 * Drives the HTTP client against servers on the loopback interface that stand in for the real
 * hosts, so that requests keep their real addresses and still pass through TLS. The fixture's
 * server records what it receives, and tests read that record to see which headers, methods and
 * bodies went out, or that nothing did. Covered are body limits, redirects, cancelling, the stall
 * bound and the wording of failures. Two tests need no server: one checks the launcher's stall
 * bound and its override, the other maps libcurl codes to texts. Several tests depend on real
 * pauses, so their times and sizes belong together.
 */
#include "foundation/http_client.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clients.h"
#include "foundation/service_hosts.h"
#include "foundation/transfer_errors.h"
#include "support/fake_https_server.h"
#include "support/raw_loopback_server.h"
#include "support/test_certificates.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::Body;
using testing::FakeHttpsServer;
using testing::redirect_to;
using testing::ScopedHttpTestHooks;

class HttpClientTest : public ::testing::Test {
 protected:
  // Builds a client with the launcher's stall bound and, unless told otherwise, the rule that lets
  // a redirect go to any HTTPS address. The bound is taken straight from kTransferStall, so a
  // ScopedTransferStall does not change clients made here.
  HttpClient client(RedirectPolicy policy = any_https_redirect_policy()) {
    HttpClientConfig config;
    config.stall = kTransferStall;
    config.redirect_policy = std::move(policy);
    return std::move(HttpClient::create(std::move(config)).value());
  }
  // The parsed address is dereferenced unchecked, so this helper is for addresses that are known
  // to parse. An http address parses too; it is the fetch that refuses it.
  static HttpRequest get(const char* address) { return HttpRequest{.url = *Url::parse(address)}; }

  FakeHttpsServer server_;
  // Declared after server_ because it is made from it. Members are destroyed in reverse, so the
  // hooks are gone before the server they point to.
  ScopedHttpTestHooks hooks_{server_};
};

TEST_F(HttpClientTest, FetchesTheAnswerWithTheUserAgent) {
  server_.on("api.modrinth.com", "/v2/project/x", Answer{.headers = {{"Content-Type", "application/json"}}, .body = "{}"});
  auto body = client().fetch(get("https://api.modrinth.com/v2/project/x"), 1024);
  ASSERT_TRUE(body) << body.error().text();
  EXPECT_EQ(body->response.status, 200);
  // The answer was set up with "Content-Type"; asking in capitals shows that header names are
  // looked up without regard to case.
  EXPECT_EQ(body->response.header("CONTENT-TYPE"), "application/json");
  EXPECT_EQ(body->bytes, "{}");
  ASSERT_EQ(server_.requests().size(), 1U);
  EXPECT_EQ(server_.requests()[0].header("user-agent"), "ZenvarLauncher/1.0.0");

  auto modrinth = modrinth_client(false).value();
  ASSERT_TRUE(modrinth.fetch(get("https://api.modrinth.com/v2/project/x"), 1024));
  // Index 1 is this client's request, as the server's record runs on over the whole test. The
  // Modrinth client adds a project address to the plain name and version.
  EXPECT_EQ(server_.requests()[1].header("user-agent"),
            "ZenvarLauncher/1.0.0 (github.com/ZenvarLauncher/ZenvarLauncher)");
}

TEST_F(HttpClientTest, PlainHttpIsRefusedWithoutConnecting) {
  auto body = client().fetch(get("http://api.modrinth.com/v2/project/x"), 1024);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "Yalnızca HTTPS adreslerine bağlanılır (http://api.modrinth.com/v2/project/x)");
  // The refusal has to come before any traffic: a request that was sent and then rejected would
  // leave an entry in the server's record.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(HttpClientTest, StatusErrorsNameTheStatusAndTheAddressWithoutItsQuery) {
  // No answer is set for this path, so the server gives a 404. The token in the query must not
  // reach the message, which may be shown or logged.
  auto body = client().fetch(get("https://cdn.modrinth.com/missing?token=secret"), 1024);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "Sunucu HTTP 404 Not Found yanıtı verdi (https://cdn.modrinth.com/missing)");
}

TEST_F(HttpClientTest, BodiesStopAtTheLimit) {
  server_.on("i.imgur.com", "/exact", Answer{.body = Body::pattern(1000)});
  // Chunked framing sends no length in advance, so the limit has to be kept while the bytes arrive
  // and cannot be read off a header.
  server_.on("i.imgur.com", "/over", Answer{.body = Body::pattern(1001), .framing = testing::Framing::Chunked});
  EXPECT_EQ(client().fetch(get("https://i.imgur.com/exact"), 1001)->bytes.size(), 1000U);
  EXPECT_EQ(client().fetch(get("https://i.imgur.com/over"), 1001)->bytes.size(), 1001U);
  // Reaching the limit is a success with the first 500 bytes, not an error. A caller that allows
  // 1000 bytes can therefore ask for 1001 and take a result of 1001 as too large, which is how the
  // two lines above tell the bodies apart.
  EXPECT_EQ(client().fetch(get("https://i.imgur.com/over"), 500)->bytes, testing::pattern_bytes(0, 500));
}

TEST_F(HttpClientTest, RedirectsFollowTheRuleAndStopAtTheFifth) {
  // The chain uses each form a Location can take: a path, a full address and, at /3, the bare "4",
  // which resolves against /3 to /4. From /2 it takes four redirects to reach /6; from /1 it would
  // take five.
  server_.on("cdn.modrinth.com", "/1", redirect_to(302, "/2"));
  server_.on("cdn.modrinth.com", "/2", redirect_to(301, "https://cdn.modrinth.com/3"));
  server_.on("cdn.modrinth.com", "/3", redirect_to(307, "4"));
  server_.on("cdn.modrinth.com", "/4", redirect_to(308, "/5"));
  server_.on("cdn.modrinth.com", "/5", redirect_to(302, "/6"));
  server_.on("cdn.modrinth.com", "/6", Answer{.body = "done"});
  server_.on("cdn.modrinth.com", "/to-api", redirect_to(302, "https://api.modrinth.com/x"));
  server_.on("cdn.modrinth.com", "/to-http", redirect_to(302, "http://cdn.modrinth.com/6"));

  auto modrinth = modrinth_client(true).value();
  auto four = modrinth.fetch(get("https://cdn.modrinth.com/2"), 100);
  ASSERT_TRUE(four) << four.error().text();
  EXPECT_EQ(four->bytes, "done");
  EXPECT_EQ(four->response.url.text(), "https://cdn.modrinth.com/6");

  auto five = modrinth.fetch(get("https://cdn.modrinth.com/1"), 100);
  ASSERT_FALSE(five);
  // The address named is /5, the one whose redirect was refused: the four before it, from /1 to
  // /5, were followed, and the fifth, to /6, was not.
  EXPECT_EQ(five.error().text(), "Yönlendirme izlenemedi (https://cdn.modrinth.com/5): Modrinth yönlendirmesi reddedildi");

  EXPECT_EQ(modrinth.fetch(get("https://cdn.modrinth.com/to-api"), 100).error().text(),
            "Yönlendirme izlenemedi (https://cdn.modrinth.com/to-api): Modrinth yönlendirmesi reddedildi");
  auto to_http = client().fetch(get("https://cdn.modrinth.com/to-http"), 100);
  ASSERT_FALSE(to_http);
  // The looser rule of the fixture's client accepts any host but still insists on HTTPS. The
  // message carries both addresses: the one that redirected, then the refused target as the cause.
  EXPECT_EQ(to_http.error().text(),
            "Yönlendirme izlenemedi (https://cdn.modrinth.com/to-http): Yalnızca HTTPS adreslerine bağlanılır "
            "(http://cdn.modrinth.com/6)");
}

TEST_F(HttpClientTest, CredentialsDoNotFollowARedirectToAnotherHost) {
  server_.on("api.curseforge.com", "/file", redirect_to(302, "https://edge.forgecdn.net/file"));
  server_.on("edge.forgecdn.net", "/file", Answer{.body = "x"});
  HttpRequest request = get("https://api.curseforge.com/file");
  // One header that is a secret and one that is not: after the change of host the key must be
  // gone, while Accept must still be sent.
  request.headers = {{"x-api-key", "secret"}, {"Accept", "application/json"}};
  ASSERT_TRUE(client().fetch(request, 10));
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].header("x-api-key"), "secret");
  EXPECT_FALSE(requests[1].header("x-api-key"));
  EXPECT_EQ(requests[1].header("accept"), "application/json");
}

TEST_F(HttpClientTest, PostsABodyAndTurnsASeeOtherIntoAGet) {
  server_.on("login.microsoftonline.com", "/token", redirect_to(303, "/done"));
  server_.on("login.microsoftonline.com", "/done", Answer{.body = "ok"});
  HttpRequest request = get("https://login.microsoftonline.com/token");
  request.method = "POST";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = "grant_type=x";
  ASSERT_TRUE(client().fetch(request, 10));
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "grant_type=x");
  // A 303 asks for the result to be fetched with GET, so the form must not be sent a second time.
  // The empty body is checked because a changed method alone could still carry it along.
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].body, "");
}

TEST_F(HttpClientTest, ACancelFlagStopsASlowBody) {
  server_.on("cdn.modrinth.com", "/slow",
             Answer{.body = Body::pattern(1 << 20), .piece_size = 1024, .pause = std::chrono::milliseconds(50)});
  std::atomic<bool> cancel = false;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = true;
  });
  HttpRequest request = get("https://cdn.modrinth.com/slow");
  // The request holds a pointer to the flag, which must therefore outlive the fetch.
  request.cancel = &cancel;
  auto body = client().fetch(request, 2 << 20);
  // Joined before the first ASSERT: a failed ASSERT returns from the test at once, and destroying
  // a thread that is still joinable ends the whole program.
  canceller.join();
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "İşlem iptal edildi.");
}

// A command-line mode asked to end stops every request, also one its caller gave no cancel flag
// and one that waits for an answer that never comes; after the guard, requests run again.
TEST_F(HttpClientTest, CancellingEveryRequestStopsAWaitNoFlagReaches) {
  server_.on("piston-meta.mojang.com", "/silent", Answer{.body = "late", .delay = std::chrono::minutes(10)});
  server_.on("piston-meta.mojang.com", "/fine", Answer{.body = "fine"});
  {
    std::atomic<bool> ending = false;
    // The guard watches the flag by reference, so the flag is declared first and outlives it. The
    // inner block sets where the guard ends.
    const CancelEveryRequest every_request(ending);
    // The flag goes up once the server has the request, so the cancel meets a client already
    // waiting for its answer and not one that has yet to start.
    std::thread ender([&] {
      while (server_.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ending = true;
    });
    auto silent = client().fetch(get("https://piston-meta.mojang.com/silent"), 10);
    ender.join();
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error().text(), "İşlem iptal edildi.");
    // The flag is still up, so a new request fails as well, even to a path that would answer at
    // once.
    EXPECT_EQ(client().fetch(get("https://piston-meta.mojang.com/fine"), 10).error().text(), "İşlem iptal edildi.");
  }
  EXPECT_EQ(client().fetch(get("https://piston-meta.mojang.com/fine"), 10)->bytes, "fine");
}

// Less than the stall bound's pace for its window fails, whether the server trickles or never
// answers; the caller hears of the wait once on the way. A slow but steady transfer completes.
// (The window is shortened here; the production bound is tested below.)
TEST_F(HttpClientTest, ATransferThatStallsFailsNamingTheAddress) {
  struct Case {
    const char* path;
    Answer answer;
    bool completes;
  };
  // The bound asks for 1024 bytes a second over 2.5 seconds, 2560 bytes in all. The trickle brings
  // two or three. The steady answer brings 4096 every 200 ms, about 20 KiB a second, and its 16
  // pieces take some 3 seconds, longer than the window, so the bound really gets to judge it.
  const Case cases[] = {
      {"/trickle", Answer{.body = Body::pattern(100), .piece_size = 1, .pause = std::chrono::seconds(1)}, false},
      {"/silent", Answer{.body = "late", .delay = std::chrono::minutes(10)}, false},
      {"/steady", Answer{.body = Body::pattern(64 * 1024), .piece_size = 4096, .pause = std::chrono::milliseconds(200)},
       true},
  };
  HttpClientConfig config;
  config.stall = StallBound{.min_bytes_per_second = 1024,
                            .window = std::chrono::milliseconds(2500),
                            .notice_after = std::chrono::milliseconds(1000)};
  config.redirect_policy = any_https_redirect_policy();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    server_.on("cdn.modrinth.com", c.path, c.answer);
    int waits = 0;
    HttpRequest request = get(("https://cdn.modrinth.com" + std::string(c.path)).c_str());
    // Called while the transfer is short of data, after notice_after and before the window runs
    // out. The steady case pauses for 200 ms, well under the 1 second of the notice, so its count
    // must stay at 0.
    request.on_waiting = [&] { ++waits; };
    auto body = HttpClient::create(config).value().fetch(request, 1 << 20);
    if (c.completes) {
      ASSERT_TRUE(body) << body.error().text();
      EXPECT_EQ(body->bytes.size(), 64U * 1024);
      EXPECT_EQ(waits, 0);
    } else {
      ASSERT_FALSE(body);
      EXPECT_EQ(body.error().text(),
                "Bağlantı durdu; sunucudan yeterli veri gelmiyor (https://cdn.modrinth.com" + std::string(c.path) + ")");
      EXPECT_EQ(waits, 1);
    }
  }
}

// Every download client is made with the launcher's own bound unless a test has shortened it, and
// only for as long as the test's guard lives. That bound ends a transfer that has stopped (a pace
// of nothing would let it wait for ever) within the 30 s its clients promise, never one that
// moves at least 1 KiB a second (a slow line still downloads), and tells of the wait first.
TEST(TransferStall, TheDownloadClientsHaveTheLaunchersBoundUnlessATestShortensIt) {
  EXPECT_GT(kTransferStall.min_bytes_per_second, 0U);
  EXPECT_LE(kTransferStall.min_bytes_per_second, 1024U);
  EXPECT_LE(kTransferStall.window, std::chrono::seconds(30));
  EXPECT_LT(kTransferStall.notice_after, kTransferStall.window);
  EXPECT_EQ(transfer_stall(), kTransferStall);
  // The pace is not named, so it takes the type's default; the comparison below covers all the
  // fields that the bound's equality looks at.
  const StallBound short_bound{.window = std::chrono::milliseconds(900), .notice_after = std::chrono::milliseconds(300)};
  {
    // The inner block ends the guard's life before the last check, which shows that the launcher's
    // bound comes back.
    const testing::ScopedTransferStall shortened(short_bound);
    EXPECT_EQ(transfer_stall(), short_bound);
  }
  EXPECT_EQ(transfer_stall(), kTransferStall);
}

// Every client that downloads files has the stall bound (under a shortened window here): a
// steady answer slower than the bound's pace is ended, and a server that accepts and never
// answers is given up on by it, not after the minutes of a request time-out.
TEST_F(HttpClientTest, TheDownloadClientsEndASilentOrTooSlowTransferByTheStallBound) {
  const testing::ScopedTransferStall shortened(StallBound{.min_bytes_per_second = 64 * 1024,
                                                          .window = std::chrono::milliseconds(600),
                                                          .notice_after = std::chrono::milliseconds(200)});
  server_.on("piston-data.mojang.com", "/silent.jar", Answer{.body = "late", .delay = std::chrono::minutes(10)});
  // About 20 KiB a second: far beyond the launcher's own pace, below the shortened one.
  server_.on("piston-data.mojang.com", "/slow.jar",
             Answer{.body = Body::pattern(64 * 1024), .piece_size = 4096, .pause = std::chrono::milliseconds(200)});
  // The clients are made inside the loop, while the shortened bound is in force. Factories that
  // take arguments are wrapped in lambdas to fit one signature. A new client for file downloads
  // belongs in this table, or nothing here would notice that it lacks the bound.
  const std::pair<const char*, std::function<Result<HttpClient>()>> clients[] = {
      {"downloads", download_http_client},
      {"game files", game_files_http_client},
      {"loader files", loader_http_client},
      {"the launch", game_http_client},
      {"Fabric", [] { return fabric_http_client({"piston-data.mojang.com"}); }},
      {"Modrinth", [] { return modrinth_client(false); }},
  };
  for (const auto& [what, make] : clients) {
    SCOPED_TRACE(what);
    auto body = make().value().fetch(get("https://piston-data.mojang.com/slow.jar"), 1 << 20);
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().text(), "Bağlantı durdu; sunucudan yeterli veri gelmiyor (https://piston-data.mojang.com/slow.jar)");
  }
  // Just one client is tried against the silent server. The answer would come after ten minutes,
  // so a client without the bound would hold the test up for a long time.
  auto silent = game_files_http_client().value().fetch(get("https://piston-data.mojang.com/silent.jar"), 1 << 20);
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error().text(), "Bağlantı durdu; sunucudan yeterli veri gelmiyor (https://piston-data.mojang.com/silent.jar)");
}

// A request that does not get through says so in the launcher's words, naming the address, and
// keeps libcurl's own description only as its last cause.
TEST_F(HttpClientTest, TransportFailuresAreNamedInOurWordsWithTheAddress) {
  struct Case {
    const char* what;
    // A function rather than ready-made hooks, because hooks take effect when they are made:
    // building them all with the table would leave the cases routed over one another.
    std::function<std::unique_ptr<ScopedHttpTestHooks>()> route;
    HttpClientConfig config;
    std::string message;
  };
  const auto ca = testing::TestCertificates::shared()->ca_file();
  auto to_port = [ca](int port) {
    std::vector<std::string> entries;
    for (const std::string_view host : testing::served_hosts()) {
      entries.push_back(std::string(host) + ":443:127.0.0.1:" + std::to_string(port));
    }
    return std::make_unique<ScopedHttpTestHooks>(std::move(entries), ca);
  };
  testing::RawLoopbackServer silent(testing::RawLoopbackServer::Behaviour::Silent);
  testing::RawLoopbackServer resetting(testing::RawLoopbackServer::Behaviour::Reset);
  // Has certificates of its own, while its case below goes on trusting the shared authority, so
  // the handshake reaches the check of the certificate and fails there.
  FakeHttpsServer stranger(testing::TestCertificates::create());
  // Promises 100000 bytes and sends 5, so the connection ends with most of the body still owed.
  server_.on("cdn.modrinth.com", "/x", Answer{.headers = {{"Content-Length", "100000"}}, .body = "short"});
  HttpClientConfig quick;
  // libcurl counts the TLS handshake as part of connecting, so this bound also ends the case where
  // the server accepts and then says nothing, without waiting for the default.
  quick.connect_timeout = std::chrono::seconds(1);
  const Case cases[] = {
      {"refused", [&] { return to_port(testing::closed_loopback_port()); }, {}, "Sunucu bağlantıyı reddetti"},
      {"never answers the handshake", [&] { return to_port(silent.port()); }, quick, "Sunucu zamanında yanıt vermedi"},
      {"reset", [&] { return to_port(resetting.port()); }, {}, "Güvenli bağlantı kurulamadı"},
      {"certificate of another authority",
       [&] { return std::make_unique<ScopedHttpTestHooks>(stranger.connect_to(), ca); }, {},
       "Sunucunun sertifikası reddedildi"},
      {"closed before the whole body", [&] { return std::make_unique<ScopedHttpTestHooks>(server_); }, {},
       "Sunucu dosyanın tamamını göndermeden bağlantıyı kapattı"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Held in a variable so that the routing lasts through the fetch and ends with this turn of
    // the loop, before the next case sets its own.
    const auto hooks = c.route();
    auto body = HttpClient::create(c.config).value().fetch(get("https://cdn.modrinth.com/x"), 1 << 20);
    ASSERT_FALSE(body);
    // message() is the error's own text without its cause, so it can be compared exactly. The
    // cause holds libcurl's description, which can differ between versions and is just required to
    // be there, with nothing below it.
    EXPECT_EQ(body.error().message(), c.message + " (https://cdn.modrinth.com/x)");
    ASSERT_NE(body.error().cause(), nullptr);
    EXPECT_EQ(body.error().cause()->cause(), nullptr);
    EXPECT_FALSE(body.error().cause()->message().empty());
  }
}

// Every kind of failure the launcher names, by libcurl's code and the system's error.
TEST(TransferErrors, EachKindOfFailureHasItsOwnText) {
  struct Case {
    int code;
    int os_error;
    const char* message;
  };
  // A failed connection is told apart by the system's error: a refusal and an unreachable network
  // have texts of their own, and ETIMEDOUT falls to the general one. Two codes share the text for
  // a rejected certificate. The redirect code stands for those without a text of their own, which
  // get the last, general message.
  const Case cases[] = {
      {CURLE_COULDNT_RESOLVE_HOST, 0, "Sunucu adı çözümlenemedi"},
      {CURLE_COULDNT_CONNECT, ECONNREFUSED, "Sunucu bağlantıyı reddetti"},
      {CURLE_COULDNT_CONNECT, ENETUNREACH, "Ağ bağlantısı yok; sunucuya ulaşılamadı"},
      {CURLE_COULDNT_CONNECT, ETIMEDOUT, "Sunucuya bağlanılamadı"},
      {CURLE_OPERATION_TIMEDOUT, 0, "Sunucu zamanında yanıt vermedi"},
      {CURLE_PEER_FAILED_VERIFICATION, 0, "Sunucunun sertifikası reddedildi"},
      {CURLE_SSL_ISSUER_ERROR, 0, "Sunucunun sertifikası reddedildi"},
      {CURLE_SSL_CONNECT_ERROR, 0, "Güvenli bağlantı kurulamadı"},
      {CURLE_RECV_ERROR, ECONNRESET, "Bağlantı kesildi"},
      {CURLE_SEND_ERROR, 0, "Bağlantı kesildi"},
      {CURLE_GOT_NOTHING, 0, "Sunucu yanıt vermeden bağlantıyı kapattı"},
      {CURLE_PARTIAL_FILE, 0, "Sunucu dosyanın tamamını göndermeden bağlantıyı kapattı"},
      {CURLE_TOO_MANY_REDIRECTS, 0, "Ağ isteği başarısız oldu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The failure is built from plain values, so no connection is needed. The full text shows the
    // order: the launcher's words, the address in brackets, then libcurl's description joined on
    // as the cause.
    const Error error = transfer_error(c.code, c.os_error, "https://api.adoptium.net/v3", "libcurl's words");
    EXPECT_EQ(error.text(), std::string(c.message) + " (https://api.adoptium.net/v3): libcurl's words");
  }
}

}  // namespace
}  // namespace zenvar

#include "foundation/http_client.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/clients.h"
#include "foundation/service_hosts.h"
#include "support/fake_https_server.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::Body;
using testing::FakeHttpsServer;
using testing::redirect_to;
using testing::ScopedHttpTestHooks;

class HttpClientTest : public ::testing::Test {
 protected:
  HttpClient client(RedirectPolicy policy = any_https_redirect_policy()) {
    HttpClientConfig config;
    config.wait_timeout = std::chrono::seconds(30);
    config.redirect_policy = std::move(policy);
    return std::move(HttpClient::create(std::move(config)).value());
  }
  static HttpRequest get(const char* address) { return HttpRequest{.url = *Url::parse(address)}; }

  FakeHttpsServer server_;
  ScopedHttpTestHooks hooks_{server_};
};

TEST_F(HttpClientTest, FetchesTheAnswerWithTheUserAgent) {
  server_.on("api.modrinth.com", "/v2/project/x", Answer{.headers = {{"Content-Type", "application/json"}}, .body = "{}"});
  auto body = client().fetch(get("https://api.modrinth.com/v2/project/x"), 1024);
  ASSERT_TRUE(body) << body.error().text();
  EXPECT_EQ(body->response.status, 200);
  EXPECT_EQ(body->response.header("CONTENT-TYPE"), "application/json");
  EXPECT_EQ(body->bytes, "{}");
  ASSERT_EQ(server_.requests().size(), 1U);
  EXPECT_EQ(server_.requests()[0].header("user-agent"), "ZenvarLauncher/1.0.0");

  auto modrinth = modrinth_client(false).value();
  ASSERT_TRUE(modrinth.fetch(get("https://api.modrinth.com/v2/project/x"), 1024));
  EXPECT_EQ(server_.requests()[1].header("user-agent"),
            "ZenvarLauncher/1.0.0 (github.com/ZenvarLauncher/ZenvarLauncher)");
}

TEST_F(HttpClientTest, PlainHttpIsRefusedWithoutConnecting) {
  auto body = client().fetch(get("http://api.modrinth.com/v2/project/x"), 1024);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "Yalnızca HTTPS adreslerine bağlanılır (http://api.modrinth.com/v2/project/x)");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(HttpClientTest, StatusErrorsNameTheStatusAndTheAddressWithoutItsQuery) {
  auto body = client().fetch(get("https://cdn.modrinth.com/missing?token=secret"), 1024);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "Sunucu HTTP 404 Not Found yanıtı verdi (https://cdn.modrinth.com/missing)");
}

TEST_F(HttpClientTest, BodiesStopAtTheLimit) {
  server_.on("i.imgur.com", "/exact", Answer{.body = Body::pattern(1000)});
  server_.on("i.imgur.com", "/over", Answer{.body = Body::pattern(1001), .framing = testing::Framing::Chunked});
  EXPECT_EQ(client().fetch(get("https://i.imgur.com/exact"), 1001)->bytes.size(), 1000U);
  EXPECT_EQ(client().fetch(get("https://i.imgur.com/over"), 1001)->bytes.size(), 1001U);
  EXPECT_EQ(client().fetch(get("https://i.imgur.com/over"), 500)->bytes, testing::pattern_bytes(0, 500));
}

TEST_F(HttpClientTest, RedirectsFollowTheRuleAndStopAtTheFifth) {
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
  EXPECT_EQ(five.error().text(), "Yönlendirme izlenemedi (https://cdn.modrinth.com/5): Modrinth yönlendirmesi reddedildi");

  EXPECT_EQ(modrinth.fetch(get("https://cdn.modrinth.com/to-api"), 100).error().text(),
            "Yönlendirme izlenemedi (https://cdn.modrinth.com/to-api): Modrinth yönlendirmesi reddedildi");
  auto to_http = client().fetch(get("https://cdn.modrinth.com/to-http"), 100);
  ASSERT_FALSE(to_http);
  EXPECT_EQ(to_http.error().text(),
            "Yönlendirme izlenemedi (https://cdn.modrinth.com/to-http): Yalnızca HTTPS adreslerine bağlanılır "
            "(http://cdn.modrinth.com/6)");
}

TEST_F(HttpClientTest, CredentialsDoNotFollowARedirectToAnotherHost) {
  server_.on("api.curseforge.com", "/file", redirect_to(302, "https://edge.forgecdn.net/file"));
  server_.on("edge.forgecdn.net", "/file", Answer{.body = "x"});
  HttpRequest request = get("https://api.curseforge.com/file");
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
  request.cancel = &cancel;
  auto body = client().fetch(request, 2 << 20);
  canceller.join();
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error().text(), "İşlem iptal edildi.");
}

TEST_F(HttpClientTest, AStalledAnswerTimesOut) {
  server_.on("cdn.modrinth.com", "/stalled", Answer{.body = "late", .delay = std::chrono::seconds(5)});
  HttpClientConfig config;
  config.wait_timeout = std::chrono::seconds(1);
  config.redirect_policy = any_https_redirect_policy();
  auto stalled = HttpClient::create(std::move(config)).value().fetch(get("https://cdn.modrinth.com/stalled"), 10);
  ASSERT_FALSE(stalled);
  EXPECT_TRUE(stalled.error().text().starts_with("Ağ isteği başarısız oldu (https://cdn.modrinth.com/stalled): "))
      << stalled.error().text();
}

}  // namespace
}  // namespace zenvar

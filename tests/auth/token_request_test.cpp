/*
 * Posts a form to the Microsoft token endpoint on a fake server and checks which answers are
 * handed back as JSON and which become errors. Each case registers its answer, sends the same form
 * and compares the result; the encoding is checked once at the end.
 */
#include "auth/token_request.h"

#include <gtest/gtest.h>

#include "support/fake_https_server.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::FakeHttpsServer;
using testing::ScopedHttpTestHooks;

TEST(RequestMicrosoftToken, PostsTheFormAndJudgesTheAnswerByStatusAndError) {
  FakeHttpsServer server;
  ScopedHttpTestHooks hooks(server);
  // Starts with the closing bracket because the error code is put in front of it.
  const std::string refused = "). Uygulama kimliğini ve hesap izinlerini kontrol edin.";
  struct Case {
    int status;
    std::string body;
    std::string error;  // empty: the answer is given
  };
  // The two 400 answers that tell a poller to go on are given back like a success. An error that
  // is no string, or a body that is no object, reads as unknown. The cut-off token answer is 28
  // characters long, so column 28 is its end.
  const Case cases[] = {
      {200, R"({"access_token":"a","refresh_token":"r"})", ""},
      {400, R"({"error":"authorization_pending"})", ""},
      {400, R"({"error":"slow_down"})", ""},
      {400, R"({"error":"invalid_grant","error_description":"AADSTS70000"})", "Microsoft girişi başarısız (invalid_grant" + refused},
      {401, R"({"error":5})", "Microsoft girişi başarısız (bilinmeyen hata" + refused},
      {500, R"([])", "Microsoft girişi başarısız (bilinmeyen hata" + refused},
      {500, "<html><body>Service unavailable</body></html>",
       "Giriş yanıtı okunamadı: JSON söz dizimi hatası (satır 1, sütun 1)"},
      {200, R"({"access_token":"secret-part)", 
       "Giriş yanıtı okunamadı: JSON söz dizimi hatası (satır 1, sütun 28)"},  // no piece of the token
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    server.on("login.microsoftonline.com", "/consumers/oauth2/v2.0/token",
              Answer{.status = c.status, .headers = {{"Content-Type", "application/json"}}, .body = c.body});
    const auto answer = request_microsoft_token({{"grant_type", "refresh_token"}, {"refresh_token", "a b&c"}});
    if (c.error.empty()) {
      ASSERT_TRUE(answer) << answer.error().text();
      // Parsing and dumping the expected body evens out its formatting, so only the content is
      // compared.
      EXPECT_EQ(answer->dump(), nlohmann::json::parse(c.body).dump());
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error().text(), c.error);
    }
  }
  const auto last = server.requests().back();
  EXPECT_EQ(last.method, "POST");
  EXPECT_EQ(last.header("Content-Type"), "application/x-www-form-urlencoded");
  // A space becomes "+" and "&" becomes "%26"; unescaped, the "&" would cut the token to "a b" and
  // begin another field.
  EXPECT_EQ(last.body, "grant_type=refresh_token&refresh_token=a+b%26c");
}

}  // namespace
}  // namespace zenvar

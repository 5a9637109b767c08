/*
 * Runs the whole sign-in against a fake HTTPS server and checks both the session it returns and
 * the requests it sent. The fixture registers four successful answers and points the HTTP code at
 * them, so a test replaces just the answer it is about while the rest of the chain keeps working.
 * The tokens in those answers differ from each other and are each needed by the following request,
 * which lets a test follow them from one service to the next. Failures are compared by their exact
 * text, since that text is what tells one cause from another.
 */
#include "auth/xbox_sign_in.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/fake_https_server.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::FakeHttpsServer;
using testing::ScopedHttpTestHooks;

// Status and body vary, the header is fixed. Cases with a bare status or an unparsable body build
// an Answer directly; one without a status counts as a success, since the HTML page in the table
// below gets as far as the JSON parser.
Answer json(int status, const nlohmann::json& body) {
  return Answer{.status = status, .headers = {{"Content-Type", "application/json"}}, .body = body.dump()};
}

// The extra innermost braces make `xui` an array holding one object. The `xid` in it comes back as
// the session's `xuid`.
const nlohmann::json kXsts = {{"Token", "xsts-token"},
                              {"DisplayClaims", {{"xui", {{{"uhs", "user-hash"}, {"xid", "2535405290144466"}}}}}}};

// The four services answering as the real ones do for a player who owns the game.
class XboxSignInTest : public ::testing::Test {
 protected:
  // Registered in the order in which the sign-in asks. Calling this again restores all four
  // successes, which the loop over the refusals relies on.
  void SetUp() override {
    server_.on("user.auth.xboxlive.com", "/user/authenticate",
               json(200, {{"Token", "user-token"}, {"DisplayClaims", {{"xui", {{{"uhs", "user-hash"}}}}}}}));
    server_.on("xsts.auth.xboxlive.com", "/xsts/authorize", json(200, kXsts));
    // The user name differs from the profile's, so a session named "x" would show that the name
    // came from the wrong answer.
    server_.on("api.minecraftservices.com", "/authentication/login_with_xbox",
               json(200, {{"username", "x"}, {"access_token", "mc-token"}, {"expires_in", 86400}}));
    server_.on("api.minecraftservices.com", "/minecraft/profile",
               json(200, {{"id", "853c80ef3c3749fdaa49938b674adae6"}, {"name", "Alex"}}));
  }

  // Must stay declared before `hooks_`: members are built in this order and destroyed in reverse,
  // so the server outlives the hooks that were given it.
  FakeHttpsServer server_;
  ScopedHttpTestHooks hooks_{server_};
};

TEST_F(XboxSignInTest, FromAMicrosoftTokenToTheJavaProfilesSession) {
  const auto session = xbox_sign_in("ms-token");
  ASSERT_TRUE(session) << session.error().text();
  EXPECT_EQ(*session, (MinecraftSession{"Alex", "853c80ef3c3749fdaa49938b674adae6", "mc-token", "2535405290144466"}));

  // The count is asserted because the checks below index into the list.
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  // Bodies are compared as text, so key order and spacing count: the keys stand alphabetically,
  // without blanks. The Microsoft token is sent with `d=` in front of it.
  EXPECT_EQ(requests[0].body,
            R"({"Properties":{"AuthMethod":"RPS","RpsTicket":"d=ms-token","SiteName":"user.auth.xboxlive.com"},)"
            R"("RelyingParty":"http://auth.xboxlive.com","TokenType":"JWT"})");
  EXPECT_EQ(requests[1].body,
            R"({"Properties":{"SandboxId":"RETAIL","UserTokens":["user-token"]},)"
            R"("RelyingParty":"rp://api.minecraftservices.com/","TokenType":"JWT"})");
  // Joins the user hash and the token of the XSTS answer: `user-hash` and `xsts-token` become
  // `XBL3.0 x=user-hash;xsts-token`.
  EXPECT_EQ(requests[2].body, R"({"identityToken":"XBL3.0 x=user-hash;xsts-token"})");
  EXPECT_EQ(requests[3].method, "GET");
  EXPECT_EQ(requests[3].header("Authorization"), "Bearer mc-token");
  EXPECT_EQ(requests[3].header("User-Agent"), "ZenvarLauncher/1.0.0");
}

TEST_F(XboxSignInTest, ClaimsWithoutXidAndHyphenatedProfileIdsAreKeptAsSent) {
  // Takes the place of the answer SetUp gave for this host and path; the other services keep
  // theirs.
  server_.on("xsts.auth.xboxlive.com", "/xsts/authorize",
             json(200, {{"Token", "xsts-token"}, {"DisplayClaims", {{"xui", {{{"uhs", "user-hash"}}}}}}}));
  server_.on("api.minecraftservices.com", "/minecraft/profile",
             json(200, {{"id", "853C80EF-3C37-49FD-AA49-938B674ADAE6"}, {"name", "Alex"}}));
  const auto session = xbox_sign_in("ms-token");
  ASSERT_TRUE(session) << session.error().text();
  // A missing `xid` leaves the field empty, whereas a missing `uhs` ends the sign-in.
  EXPECT_EQ(session->xuid, "");
  EXPECT_EQ(session->uuid, "853C80EF-3C37-49FD-AA49-938B674ADAE6");
}

TEST_F(XboxSignInTest, EveryRefusalAndMissingMemberHasItsText) {
  const std::string xbox_refused =
      ". Xbox profili, hesap kısıtlamaları ve ZenvarLauncher uygulamasının Minecraft API erişimini kontrol edin.";
  const std::string no_profile =
      "Minecraft Java profili bulunamadı. Hesabın oyuna sahip olduğunu ve profil oluşturduğunu kontrol edin.";
  // XSTS names the reason in `XErr` (no Xbox account, a country without Xbox Live, adult
  // verification, a child account); its details are not read, the answer is the same for each.
  auto xsts_refusal = [](std::uint64_t xerr) {
    return json(401, {{"Identity", "0"}, {"XErr", xerr}, {"Message", ""}, {"Redirect", "https://start.ui.xboxlive.com"}});
  };
  struct Case {
    const char* host;
    const char* path;
    Answer answer;
    std::string error;
  };
  // The cases follow the order of the requests, each breaking one step while the earlier ones
  // succeed. A bad status is reported ahead of the body: the 400 has no body, yet its error is not
  // a JSON one. At the Minecraft login 403 has a text of its own, while 429 and 599 share the
  // general one.
  const Case cases[] = {
      {"user.auth.xboxlive.com", "/user/authenticate", Answer{.status = 400}, "Hesap doğrulama başarısız (400 Bad Request)" + xbox_refused},
      {"user.auth.xboxlive.com", "/user/authenticate", json(200, {{"DisplayClaims", {}}}), "Giriş yanıtında Token alanı eksik."},
      {"user.auth.xboxlive.com", "/user/authenticate", Answer{.body = "<html>maintenance</html>"},
       "Giriş yanıtı okunamadı: JSON söz dizimi hatası (satır 1, sütun 1)"},
      {"xsts.auth.xboxlive.com", "/xsts/authorize", xsts_refusal(2148916233), "Hesap doğrulama başarısız (401 Unauthorized)" + xbox_refused},
      {"xsts.auth.xboxlive.com", "/xsts/authorize", xsts_refusal(2148916235), "Hesap doğrulama başarısız (401 Unauthorized)" + xbox_refused},
      {"xsts.auth.xboxlive.com", "/xsts/authorize", xsts_refusal(2148916236), "Hesap doğrulama başarısız (401 Unauthorized)" + xbox_refused},
      {"xsts.auth.xboxlive.com", "/xsts/authorize", xsts_refusal(2148916237), "Hesap doğrulama başarısız (401 Unauthorized)" + xbox_refused},
      {"xsts.auth.xboxlive.com", "/xsts/authorize", xsts_refusal(2148916238), "Hesap doğrulama başarısız (401 Unauthorized)" + xbox_refused},
      {"xsts.auth.xboxlive.com", "/xsts/authorize", json(200, {{"Token", "t"}, {"DisplayClaims", {{"xui", nlohmann::json::array()}}}}),
       "Giriş yanıtında uhs alanı eksik."},
      {"xsts.auth.xboxlive.com", "/xsts/authorize", json(200, {{"DisplayClaims", {{"xui", {{{"uhs", "h"}}}}}}}),
       "Giriş yanıtında Token alanı eksik."},
      {"api.minecraftservices.com", "/authentication/login_with_xbox", Answer{.status = 403},
       "Minecraft girişi reddedildi: ZenvarLauncher uygulamasının Minecraft API erişimi henüz onaylanmamış."},
      {"api.minecraftservices.com", "/authentication/login_with_xbox", Answer{.status = 429},
       "Minecraft girişi başarısız (429 Too Many Requests)."},
      {"api.minecraftservices.com", "/authentication/login_with_xbox", Answer{.status = 599},
       "Minecraft girişi başarısız (599 <unknown status code>)."},
      {"api.minecraftservices.com", "/authentication/login_with_xbox", json(200, {{"token_type", "Bearer"}}),
       "Giriş yanıtında access_token alanı eksik."},
      {"api.minecraftservices.com", "/minecraft/profile", json(404, {{"error", "NOT_FOUND"}}), no_profile},
      {"api.minecraftservices.com", "/minecraft/profile", json(200, {{"name", "Alex"}}), "Giriş yanıtında id alanı eksik."},
      {"api.minecraftservices.com", "/minecraft/profile", json(200, {{"id", "853c80ef3c3749fdaa49938b674adae6"}}),
       "Giriş yanıtında name alanı eksik."},
      {"api.minecraftservices.com", "/minecraft/profile", json(200, {{"id", "abc"}, {"name", "Alex"}}),
       "Minecraft profil kimliği geçersiz: bir UUID değil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Puts the four successes back first. Without this the 400 of the first case would stay
    // registered and end every later case at the first request.
    SetUp();
    server_.on(c.host, c.path, c.answer);
    const auto session = xbox_sign_in("ms-token");
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().text(), c.error);
  }
}

TEST_F(XboxSignInTest, AnUnreadableAnswerNeverQuotesItsTokens) {
  // JSON forbids a raw control character inside a string, so parsing fails right after the token's
  // text has been read, where a message quoting the last input would expose it.
  server_.on("api.minecraftservices.com", "/authentication/login_with_xbox",
             Answer{.body = "{\"access_token\":\"secret-mc-token\u0001\"}"});
  const auto session = xbox_sign_in("ms-token");
  ASSERT_FALSE(session);
  EXPECT_TRUE(session.error().text().starts_with("Giriş yanıtı okunamadı: ")) << session.error().text();
  // The prefix check before this shows that the parse error was reached; any unrelated error would
  // pass this search too.
  EXPECT_EQ(session.error().text().find("secret"), std::string::npos) << session.error().text();
}

}  // namespace
}  // namespace zenvar

/*
 * Runs the Microsoft sign-in against fake services on loopback and checks the page address, the
 * token request, the stored token and the texts shown to the player. The fixture runs the sign-in
 * on a second thread; its opener hands the page's address through a promise to the test thread,
 * which plays the browser and then takes the account or the error from a future. A scripted store
 * stands in for the keyring, so a refused write can be arranged as well. A test that goes through
 * the browser calls start, opened, sign_in_in_browser and outcome in that order.
 */
#include "auth/microsoft_sign_in.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "auth/pkce.h"
#include "auth/stored_sessions.h"
#include "fake_services/account_services.h"
#include "foundation/url.h"
#include "scripted_store.h"
#include "support/fake_https_server.h"
#include "support/loopback_browser.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::answer_body;
using testing::answer_status;
using testing::browse;
using testing::FakeAccountServices;
using testing::FakeHttpsServer;
using testing::kFakeMicrosoftClientId;
using testing::ScopedHttpTestHooks;
using testing::ScriptedStore;

// The profile id expected from the fake services, without dashes, as the account keeps it.
constexpr std::string_view kAlexProfileId = "853c80ef3c3749fdaa49938b674adae6";

// Joined from the sign-in's sentence and the scripted store's own failure. StoresNothing also
// compares with it to pick out the case in which a write is attempted.
const std::string kKeyringRefusal = "Oturum masaüstünün anahtarlığına kaydedilemedi: " + ScriptedStore::failure().text();

// Both the length and the alphabet must match: "0A" with length 2 fails because of its capital
// letter.
bool is_lower_hex(std::string_view text, std::size_t length) {
  return text.size() == length &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A sign-in on its own thread, with a recording opener standing in for the desktop: the test
// plays the browser.
class SignInTest : public ::testing::Test {
 protected:
  // A test that stops at an ASSERT may leave the sign-in waiting for a browser that never answers.
  // The flag ends that wait, and waiting here keeps the members alive until the thread is done
  // with them. After outcome() the future is no longer valid and there is nothing to end.
  ~SignInTest() override {
    if (signing_in_.valid()) {
      cancel_ = true;
      signing_in_.wait();
    }
  }

  // The id is captured by copy because the parameter is gone once start() returns. A test may
  // start again after outcome(), but opened_ can be fulfilled once, so at most one start may reach
  // an opener that succeeds.
  void start(std::string client_id = std::string(kFakeMicrosoftClientId)) {
    signing_in_ = std::async(std::launch::async, [this, client_id] {
      const SignInContext context{
          .credentials = store_,
          .opener = [this](const std::string& address) -> Status {
            // A refused opening leaves opened_ unfulfilled, so such a test goes straight to
            // outcome() and does not call opened().
            if (open_failure) return fail(*open_failure);
            opened_.set_value(address);
            return {};
          },
          .page_language = std::nullopt};
      return microsoft_sign_in(client_id, cancel_, [this](const std::string& text) {
        // Tests read progress_ without this lock, but after outcome(), whose get() puts the
        // sign-in's pushes before the read.
        const std::lock_guard lock(mutex_);
        progress_.push_back(text);
      }, context);
    });
  }
  // The address the sign-in opened in the "browser".
  std::string opened() {
    // A promise gives out its future once, so a test calls opened() once.
    auto address = opened_.get_future();
    EXPECT_EQ(address.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    return address.get();
  }
  // The player signs in on the authorisation page; the browser follows the redirect.
  std::string sign_in_in_browser(const std::string& address) {
    auto callback = accounts_.authorize(address);
    EXPECT_TRUE(callback) << callback.error().text();
    return browse(*callback);
  }
  // Blocks until the sign-in ends and empties the future, so it is called once for each start().
  Result<Account> outcome() { return signing_in_.get(); }

  // Set before start(), because the sign-in's thread reads it without a lock.
  std::optional<std::string> open_failure;
  // The hooks and the account services are built on this server, so it is declared before them and
  // destroyed after them.
  FakeHttpsServer server_;
  ScopedHttpTestHooks hooks_{server_};
  FakeAccountServices accounts_{server_};
  ScriptedStore store_;
  // Atomic because the test sets it while the sign-in is running.
  std::atomic<bool> cancel_{false};
  std::promise<std::string> opened_;
  std::mutex mutex_;
  std::vector<std::string> progress_;
  std::future<Result<Account>> signing_in_;
};

// Follows one sign-in from the opened page to the stored token. The query is compared pair by
// pair, so the order of the parameters is checked too.
TEST_F(SignInTest, TheBrowsersCodeBecomesAnAccountWhoseRefreshTokenIsStored) {
  start();
  const std::string address = opened();
  auto url = Url::parse(address);
  ASSERT_TRUE(url);
  // The text without secrets ends at the path, so neither the state nor the challenge appears in
  // it.
  EXPECT_EQ(url->without_secrets(), "https://login.microsoftonline.com/consumers/oauth2/v2.0/authorize");
  const auto pairs = url->query_pairs();
  std::vector<std::string> keys;
  for (const auto& [key, value] : pairs) keys.push_back(key);
  // The positions 0 to 7 used below rest on this order.
  EXPECT_EQ(keys, (std::vector<std::string>{"client_id", "response_type", "redirect_uri", "scope", "state",
                                            "code_challenge", "code_challenge_method", "prompt"}));
  EXPECT_EQ(pairs[0].second, kFakeMicrosoftClientId);
  EXPECT_EQ(pairs[1].second, "code");
  // The port is left open here; the token request must later repeat the whole address.
  EXPECT_TRUE(pairs[2].second.starts_with("http://localhost:")) << pairs[2].second;
  // Searched in the raw address, since decoded pairs would not show that the space between the
  // scopes is written as a plus sign.
  EXPECT_NE(address.find("&scope=XboxLive.signin+offline_access&"), std::string::npos);
  EXPECT_TRUE(is_lower_hex(pairs[4].second, 32)) << pairs[4].second;
  // A SHA-256 digest has 256 bits; at 6 bits a character, unpadded Base64url needs 43 characters.
  EXPECT_EQ(pairs[5].second.size(), 43u);
  EXPECT_EQ(pairs[6].second, "S256");
  EXPECT_EQ(pairs[7].second, "select_account");

  const std::string answer = sign_in_in_browser(address);
  EXPECT_EQ(answer_status(answer), "HTTP/1.1 200 OK");
  EXPECT_NE(answer_body(answer).find("Giriş tamamlandı, bu sekmeyi kapatabilirsin."), std::string::npos);
  const auto account = outcome();
  ASSERT_TRUE(account) << account.error().text();
  EXPECT_EQ(account->kind, AccountKind::Microsoft);
  EXPECT_EQ(account->name, "Alex");
  EXPECT_EQ(account->uuid, kAlexProfileId);
  // The high half of byte 6 holds a UUID's version: a byte 0x4a shifted right by 4 gives 4.
  EXPECT_EQ(account->id.bytes()[6] >> 4, 4);  // a fresh random id
  EXPECT_EQ(store_.get(kMicrosoftCredentialService), std::nullopt);  // the scripted user is another id
  EXPECT_EQ(store_.read(microsoft_session_entry(*account).value()).value(), accounts_.refresh_token());
  EXPECT_EQ(progress_, (std::vector<std::string>{"Microsoft giriş sayfası tarayıcıda açıldı. Girişi orada tamamla.",
                                                 "Minecraft hesabı doğrulanıyor…"}));

  // The code was redeemed with the verifier whose S256 challenge the page was given.
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  // The token request is the first one the fake server sees, because the browser's redirect goes
  // to the sign-in's own listener on localhost.
  const std::string& form = requests[0].body;
  // A form body is written like a query, so a made-up address in front lets Url split and decode
  // it. Nothing is sent to that host.
  const auto fields = Url::parse("https://x.invalid/?" + form)->query_pairs();
  ASSERT_EQ(fields.size(), 6u);
  EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"client_id", std::string(kFakeMicrosoftClientId)}));
  EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"grant_type", "authorization_code"}));
  EXPECT_EQ(fields[2].first, "code");
  // OAuth requires the same redirect address here as on the authorisation page.
  EXPECT_EQ(fields[3], (std::pair<std::string, std::string>{"redirect_uri", pairs[2].second}));
  EXPECT_EQ(fields[4].first, "code_verifier");
  EXPECT_TRUE(is_lower_hex(fields[4].second, 64));
  // Hashing the verifier sent now must give the challenge sent earlier; this ties the two requests
  // together.
  EXPECT_EQ(pkce_challenge(fields[4].second), pairs[5].second);
  EXPECT_EQ(fields[5], (std::pair<std::string, std::string>{"scope", "XboxLive.signin offline_access"}));
}

// What goes wrong after the browser's answer, and the sign-in's text for it.
struct FailureCase {
  // Also becomes the test's name suffix, so it must be unique and made of letters, digits or
  // underscores.
  const char* what;
  // A plain function pointer, so the lambdas cannot capture and get the fixture's parts as
  // arguments.
  void (*arrange)(FakeHttpsServer& server, FakeAccountServices& accounts, ScriptedStore& store);
  std::string error;
};

class FailedSignInTest : public SignInTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedSignInTest, StoresNothing) {
  // The arrangement must be in place before the sign-in's thread starts asking.
  GetParam().arrange(server_, accounts_, store_);
  start();
  sign_in_in_browser(opened());
  const auto account = outcome();
  ASSERT_FALSE(account);
  EXPECT_EQ(account.error().text(), GetParam().error);
  EXPECT_EQ(account.error().text().find("M.C"), std::string::npos);  // no code or token in the text
  store_.write_outcome = ScriptedStore::Write::Store;
  // A refused write counts as one attempt. In the other cases the sign-in fails before it reaches
  // the store.
  EXPECT_EQ(store_.writes, GetParam().error == kKeyringRefusal ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    AfterTheBrowsersAnswer, FailedSignInTest,
    ::testing::Values(
        FailureCase{"TokenEndpointRefuses",
                    [](FakeHttpsServer& server, FakeAccountServices&, ScriptedStore&) {
                      // Replaces the fake's answer for this path; the error code in the body
                      // reappears in brackets in the expected text.
                      server.on("login.microsoftonline.com", "/consumers/oauth2/v2.0/token",
                                Answer{.status = 400, .body = R"({"error":"invalid_client"})"});
                    },
                    "Microsoft girişi başarısız (invalid_client). Uygulama kimliğini ve hesap izinlerini kontrol "
                    "edin."},
        FailureCase{"NoJavaEdition",
                    [](FakeHttpsServer& server, FakeAccountServices&, ScriptedStore&) {
                      // A 404 from the profile service stands for an account without a Java
                      // profile.
                      server.on("api.minecraftservices.com", "/minecraft/profile", Answer{.status = 404, .body = "{}"});
                    },
                    "Minecraft Java profili bulunamadı. Hesabın oyuna sahip olduğunu ve profil oluşturduğunu kontrol "
                    "edin."},
        FailureCase{"NoRefreshToken",
                    [](FakeHttpsServer&, FakeAccountServices& accounts, ScriptedStore&) {
                      // Without a refresh token there is nothing to keep for later launches, so
                      // the sign-in fails although the rest of the answers are good.
                      accounts.send_refresh_tokens(false);
                    },
                    "Giriş yanıtında refresh_token alanı eksik."},
        FailureCase{"KeyringRefuses",
                    [](FakeHttpsServer&, FakeAccountServices&, ScriptedStore& store) {
                      // The services all answer as usual here, and the last step, storing the
                      // token, is what fails.
                      store.write_outcome = ScriptedStore::Write::Fail;
                    },
                    kKeyringRefusal}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.what); });

TEST_F(SignInTest, TheIdentityPlatformsRefusalInTheBrowserEndsTheSignIn) {
  start();
  const std::string address = opened();
  // The platform's redirect carries back the state it was given, so the test takes it from the
  // page's address.
  const std::string state = *query_param(*Url::parse(address), "state");
  const std::string redirect = *query_param(*Url::parse(address), "redirect_uri");
  const std::string answer = browse(redirect + "/?error=access_denied&state=" + state);
  EXPECT_NE(answer_body(answer).find("Giriş iptal edildi. / Sign-in cancelled."), std::string::npos);
  EXPECT_EQ(outcome().error().text(), "Microsoft girişi tamamlanmadı (access_denied).");
  // A refusal brings no code, so there is nothing to redeem and no service is asked.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(SignInTest, WithoutAClientIdOrABrowserNothingWaits) {
  // These ids are refused before the opener runs, so opened_ stays unused and the same fixture can
  // start again.
  for (const char* client_id : {"", "  ", "abc"}) {
    start(client_id);
    EXPECT_EQ(outcome().error().text(),
              "Microsoft girişi bu derlemede henüz etkin değil: ZenvarLauncher uygulama kimliği eksik.");
  }
  open_failure = "Masaüstünün açma aracı (xdg-open) bulunamadı.";
  start();
  EXPECT_EQ(outcome().error().text(), "Tarayıcı açılamadı: Masaüstünün açma aracı (xdg-open) bulunamadı.");
  // One entry after four sign-ins: the refused ids reported nothing, and the text is sent before
  // the opener's result is known.
  EXPECT_EQ(progress_, std::vector<std::string>{"Microsoft giriş sayfası tarayıcıda açıldı. Girişi orada tamamla."});
}

// The session can be kept only in the keyring: a keyring that could not keep it ends the sign-in
// at once with its state, before the browser opens and before anything is asked of the network.
TEST(SignInKeyringCheck, AKeyringThatCannotKeepTheSessionEndsTheSignInBeforeTheBrowser) {
  for (const auto problem : {platform::KeyringProblem::Unavailable, platform::KeyringProblem::Locked,
                             platform::KeyringProblem::NoKeyring, platform::KeyringProblem::NoAnswer}) {
    // A new store for each problem, so no state carries over from the one before.
    platform::MemoryCredentialStore store;
    store.simulate(problem);
    bool browser_opened = false;
    std::vector<std::string> progress;
    const std::atomic<bool> cancel{false};
    const SignInContext context{.credentials = store, .opener = [&](const std::string&) -> Status {
                                  browser_opened = true;
                                  return {};
                                }};
    // Runs on the test's own thread, since the call has to return before it would wait for a
    // browser.
    const auto account = microsoft_sign_in(
        kFakeMicrosoftClientId, cancel, [&](const std::string& text) { progress.push_back(text); }, context);
    ASSERT_FALSE(account);
    // The same sentence opens the text each time, and the cause after it is that of the simulated
    // problem.
    EXPECT_EQ(account.error().text(),
              "Oturum masaüstünün anahtarlığına kaydedilemeyeceği için giriş başlatılmadı: " + platform::keyring_error(problem).text());
    EXPECT_FALSE(browser_opened);
    EXPECT_TRUE(progress.empty());
  }
}

TEST_F(SignInTest, CancellingWhileTheBrowserIsOpenEndsTheSignIn) {
  start();
  // Waits for the page to be opened, so that the cancel does not come before the browser step.
  opened();
  cancel_ = true;
  EXPECT_EQ(outcome().error().text(), "Giriş iptal edildi.");
  EXPECT_EQ(store_.writes, 0);
}

TEST(SignInSecrets, VerifierChallengeAndStateOfEachSignInAreFresh) {
  // RFC 7636, appendix B.
  EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  const SignInSecrets first = make_sign_in_secrets();
  const SignInSecrets second = make_sign_in_secrets();
  EXPECT_TRUE(is_lower_hex(first.verifier, 64));
  EXPECT_TRUE(is_lower_hex(first.state, 32));
  EXPECT_EQ(first.challenge, pkce_challenge(first.verifier));
  EXPECT_NE(first.verifier, second.verifier);
  EXPECT_NE(first.state, second.state);
  // The state travels openly in the page's address and the redirect, so the verifier must not
  // begin with the same digits.
  EXPECT_NE(first.verifier.substr(0, 32), first.state);
}

}  // namespace
}  // namespace zenvar

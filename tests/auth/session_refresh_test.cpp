/*
 * Runs the refresh of a stored Microsoft session against fake account services and a credential
 * store that fails on demand. A token goes from the store to the token endpoint and on through the
 * account services, and its rotated successor is back in the store before the session is returned.
 * The tests compare the session or error text, what the store holds afterwards and the requests
 * the fake server saw. A failed refresh must leave the stored token alone, and a refresh that
 * cannot start must send no request.
 */
#include "auth/session_refresh.h"

#include <gtest/gtest.h>

#include "auth/stored_sessions.h"
#include "fake_services/account_services.h"
#include "scripted_store.h"
#include "support/fake_https_server.h"

namespace zenvar {
namespace {

using testing::FakeAccountServices;
using testing::FakeHttpsServer;
using testing::kFakeMicrosoftClientId;
using testing::ScopedHttpTestHooks;
using testing::ScriptedStore;

// Compared letter for letter with the profile the account services answer: the same digits in
// upper case count as another profile.
constexpr std::string_view kProfileId = "853c80ef3c3749fdaa49938b674adae6";
constexpr std::string_view kNotSignedIn = "Kaydedilmiş Microsoft oturumu bulunamadı. Yeniden giriş yapın.";

// A Microsoft account whose refresh token the identity platform accepts.
class SessionRefreshTest : public ::testing::Test {
 protected:
  // Issues and stores the same token, so a plain refresh succeeds. It may be called again within a
  // test to return to this state.
  void SetUp() override {
    accounts_.issue_refresh_token("stored-refresh-token");
    store_.put(kMicrosoftCredentialService, "stored-refresh-token");
  }
  // The id is the user that put() and get() of the store work with; with another id the refresh
  // would not find the token stored in SetUp.
  Account account(std::string_view uuid = kProfileId) const {
    return Account{*Uuid::parse(testing::kScriptedUser), "Alex", std::string(uuid), AccountKind::Microsoft};
  }
  Result<MinecraftSession> refresh(const Account& chosen) {
    return refresh_microsoft_session(chosen, std::string(kFakeMicrosoftClientId), store_);
  }

  // The order of the members matters: the hooks and the account services are built on the server,
  // so it comes first and is destroyed after them.
  FakeHttpsServer server_;
  ScopedHttpTestHooks hooks_{server_};
  FakeAccountServices accounts_{server_};
  ScriptedStore store_;
};

TEST_F(SessionRefreshTest, AFreshSessionAndTheRotatedTokenStoredBeforeItIsGiven) {
  const auto session = refresh(account());
  ASSERT_TRUE(session) << session.error().text();
  EXPECT_EQ(*session, (MinecraftSession{"Alex", std::string(kProfileId), accounts_.minecraft_token(), "2535405290144466"}));
  EXPECT_EQ(store_.get(kMicrosoftCredentialService), accounts_.refresh_token());
  // Shows that the token really rotated; otherwise the check of the store above would also pass if
  // nothing had been written.
  EXPECT_NE(accounts_.refresh_token(), "stored-refresh-token");

  const auto requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].path, "/consumers/oauth2/v2.0/token");
  EXPECT_EQ(requests[0].body, "client_id=" + std::string(kFakeMicrosoftClientId) +
                                  "&grant_type=refresh_token&refresh_token=stored-refresh-token"
                                  "&scope=XboxLive.signin+offline_access");
  // The next launch uses the rotated token.
  ASSERT_TRUE(refresh(account()));
}

TEST_F(SessionRefreshTest, AnAnswerWithoutANewRefreshTokenKeepsTheStoredOne) {
  // With no successor in the answer, the stored token must neither be cleared nor overwritten with
  // an empty value.
  accounts_.send_refresh_tokens(false);
  ASSERT_TRUE(refresh(account()));
  EXPECT_EQ(store_.get(kMicrosoftCredentialService), "stored-refresh-token");
}

TEST_F(SessionRefreshTest, AFailedRefreshLeavesTheStoredTokenAsItWas) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string error;
  };
  // The first two cases fail after the token endpoint has answered, so a rotated token written too
  // early would show up in the store check.
  const Case cases[] = {
      {"a session of another profile (letter case counts)", [] {},
       "Oturum farklı bir Minecraft profiline ait. Yeniden giriş yapın."},
      {"no Xbox account", [this] { accounts_.refuse_xsts(2148916233); },
       "Hesap doğrulama başarısız (401 Unauthorized). Xbox profili, hesap kısıtlamaları ve ZenvarLauncher "
       "uygulamasının Minecraft API erişimini kontrol edin."},
      {"a token the identity platform no longer takes", [this] { accounts_.issue_refresh_token("other"); },
       "Microsoft girişi başarısız (invalid_grant). Uygulama kimliğini ve hesap izinlerini kontrol edin."},
      {"the rotated token cannot be stored", [this] { store_.write_outcome = ScriptedStore::Write::Fail; },
       ScriptedStore::failure().text()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes what the case before left behind: after "other" was issued, the stored token has to
    // be accepted again. The next two lines lift the refusal and the write failure.
    SetUp();
    accounts_.refuse_xsts(std::nullopt);
    store_.write_outcome = ScriptedStore::Write::Store;
    c.arrange();
    // Only the case of the foreign profile, recognised by the start of its error, asks with the
    // upper-case id.
    const std::string uuid = c.error.starts_with("Oturum farklı") ? "853C80EF3C3749FDAA49938B674ADAE6" : std::string(kProfileId);
    const auto session = refresh(account(uuid));
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().text(), c.error);
    store_.write_outcome = ScriptedStore::Write::Store;
    EXPECT_EQ(store_.get(kMicrosoftCredentialService), "stored-refresh-token");
  }
}

// Each state of the desktop's keyring reads as what it is: a keyring that cannot be reached or
// is locked is never taken for one without a session (which would send the player to sign in
// again), and nothing is asked of the network.
TEST_F(SessionRefreshTest, EachKeyringStateEndsTheLaunchWithItsOwnText) {
  const std::string unreadable = "Anahtarlıktaki oturum kayıtları okunamadı; eski kayıtlar korunuyor: ";
  struct Case {
    std::optional<platform::KeyringProblem> problem;
    bool stored;
    std::string error;
  };
  const Case cases[] = {
      {platform::KeyringProblem::Unavailable, true,
       unreadable + std::string(platform::kKeyringUnavailableText)},
      {platform::KeyringProblem::Locked, true, unreadable + std::string(platform::kKeyringLockedText)},
      {platform::KeyringProblem::NoAnswer, true, unreadable + std::string(platform::kKeyringNoAnswerText)},
      {std::nullopt, false, std::string(kNotSignedIn)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    platform::MemoryCredentialStore store;
    if (c.stored) {
      ASSERT_TRUE(store.write(*microsoft_session_entry(account()), "stored-refresh-token"));
    }
    // Set after the write, so the token is already in the keyring when the problem begins and a
    // missing session cannot be the cause.
    store.simulate(c.problem);
    const auto session = refresh_microsoft_session(account(), std::string(kFakeMicrosoftClientId), store);
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().text(), c.error);
  }
  // The server is shared by all cases, so one check after the loop covers each of them.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(SessionRefreshTest, TheOlderLaunchersTokenIsCarriedOverAndKept) {
  // Removes the entry SetUp stored, so that only the legacy name holds a token.
  ASSERT_TRUE(delete_microsoft_session(store_, account()));
  store_.put(kLegacyMicrosoftCredentialService, "stored-refresh-token");
  ASSERT_TRUE(refresh(account()));
  EXPECT_EQ(store_.get(kMicrosoftCredentialService), accounts_.refresh_token());
  EXPECT_EQ(store_.get(kLegacyMicrosoftCredentialService), "stored-refresh-token");
}

TEST_F(SessionRefreshTest, NothingAskedWithoutATokenAClientIdOrAMicrosoftAccount) {
  ASSERT_TRUE(delete_microsoft_session(store_, account()));
  EXPECT_EQ(refresh(account()).error().text(), kNotSignedIn);

  // Puts the token back, leaving the client id "abc" as the only reason to fail.
  store_.put(kMicrosoftCredentialService, "stored-refresh-token");
  EXPECT_EQ(refresh_microsoft_session(account(), "abc", store_).error().text(),
            "Microsoft girişi bu derlemede henüz etkin değil: ZenvarLauncher uygulama kimliği eksik.");

  Account local = account();
  local.kind = AccountKind::Local;
  // Reading the current entry would now fail, so the session below shows that a local account gets
  // by without it, and without a client id.
  store_.failing_read_services.insert(std::string(kMicrosoftCredentialService));
  EXPECT_EQ(refresh_microsoft_session(local, "", store_).value(),
            (MinecraftSession{"Alex", std::string(kProfileId), "0", ""}));
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace zenvar

// The stored Microsoft sessions on the desktop's real Secret Service: a sign-in stores the
// refresh token there, each refresh replaces it with the rotated one, and removing the account
// deletes it.

#include <gtest/gtest.h>

#include <future>

#include "auth/microsoft_sign_in.h"
#include "auth/session_refresh.h"
#include "auth/stored_sessions.h"
#include "fake_services/account_services.h"
#include "support/fake_https_server.h"
#include "support/keyring_session.h"
#include "support/loopback_browser.h"

namespace zenvar {
namespace {

using testing::FakeAccountServices;
using testing::FakeHttpsServer;
using testing::kFakeMicrosoftClientId;

// A whole sign-in in the browser against the fakes, the token stored in `store`; one that ends
// before the browser opens leaves `browser_opened` false.
Result<Account> sign_in(FakeAccountServices& accounts, platform::CredentialStore& store, bool* browser_opened = nullptr) {
  std::promise<std::string> opened;
  auto address = opened.get_future();
  const std::atomic<bool> cancel{false};
  auto signing_in = std::async(std::launch::async, [&] {
    const SignInContext context{.credentials = store, .opener = [&](const std::string& page) -> Status {
                                  opened.set_value(page);
                                  return {};
                                }};
    return microsoft_sign_in(kFakeMicrosoftClientId, cancel, [](const std::string&) {}, context);
  });
  while (address.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (signing_in.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      if (browser_opened != nullptr) *browser_opened = false;
      return signing_in.get();
    }
  }
  if (browser_opened != nullptr) *browser_opened = true;
  auto callback = accounts.authorize(address.get());
  if (!callback) return std::unexpected(callback.error());
  testing::browse(*callback);
  return signing_in.get();
}

// The fake account services on loopback, and the launcher's store over the session's keyring.
struct SignInServices {
  FakeHttpsServer server;
  testing::ScopedHttpTestHooks hooks{server};
  FakeAccountServices accounts{server};
  std::unique_ptr<platform::CredentialStore> store = platform::make_secret_service_store();
};

constexpr const char* kKeyringReadFailed = "Anahtarlıktaki oturum kayıtları okunamadı; eski kayıtlar korunuyor: ";
const std::string kSignInNotStarted = "Oturum masaüstünün anahtarlığına kaydedilemeyeceği için giriş başlatılmadı: ";

TEST(KeyringSessions, SignInRefreshAndRemovalThroughTheSecretService) {
  if (!testing::in_keyring_session()) {
    if (auto missing = testing::keyring_tools_missing()) GTEST_SKIP() << *missing;
    testing::rerun_in_keyring_session("KeyringSessions.SignInRefreshAndRemovalThroughTheSecretService");
    return;
  }
  const testing::KeyringDaemon keyring;
  ASSERT_TRUE(keyring.ready()) << keyring.log();
  SignInServices services;
  FakeAccountServices& accounts = services.accounts;
  platform::CredentialStore* store = services.store.get();

  const auto account = sign_in(accounts, *store);
  ASSERT_TRUE(account) << account.error().text();
  const platform::CredentialEntry entry = microsoft_session_entry(*account).value();
  EXPECT_EQ(store->read(entry).value(), accounts.refresh_token());

  const std::string first_token = accounts.refresh_token();
  const auto session = refresh_microsoft_session(*account, kFakeMicrosoftClientId, *store);
  ASSERT_TRUE(session) << session.error().text();
  EXPECT_EQ(session->access_token, accounts.minecraft_token());
  EXPECT_NE(accounts.refresh_token(), first_token);
  EXPECT_EQ(store->read(entry).value(), accounts.refresh_token());

  ASSERT_TRUE(delete_microsoft_session(*store, *account));
  EXPECT_EQ(store->read(entry).value(), std::nullopt);
  EXPECT_EQ(refresh_microsoft_session(*account, kFakeMicrosoftClientId, *store).error().text(),
            "Kaydedilmiş Microsoft oturumu bulunamadı. Yeniden giriş yapın.");
}

// The keyring locked after a sign-in (a screen lock, say): the next launch's refresh fails at once
// saying that the keyring is locked, never with "no stored session", which would send the player
// into a sign-in; a new sign-in ends the same way before the browser opens, instead of waiting for
// an unlock prompt at its end.
TEST(KeyringSessions, ALockedKeyringEndsTheRefreshAndTheSignInWithTheirTexts) {
  if (!testing::in_keyring_session()) {
    if (auto missing = testing::keyring_tools_missing()) GTEST_SKIP() << *missing;
    testing::rerun_in_keyring_session("KeyringSessions.ALockedKeyringEndsTheRefreshAndTheSignInWithTheirTexts");
    return;
  }
  const testing::KeyringDaemon keyring;
  ASSERT_TRUE(keyring.ready()) << keyring.log();
  SignInServices services;
  FakeAccountServices& accounts = services.accounts;
  platform::CredentialStore* store = services.store.get();
  const auto account = sign_in(accounts, *store);
  ASSERT_TRUE(account) << account.error().text();

  ASSERT_TRUE(keyring.lock());

  EXPECT_EQ(refresh_microsoft_session(*account, kFakeMicrosoftClientId, *store).error().text(),
            kKeyringReadFailed + std::string(platform::kKeyringLockedText));
  bool browser_opened = true;
  const auto again = sign_in(accounts, *store, &browser_opened);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), kSignInNotStarted + std::string(platform::kKeyringLockedText));
  EXPECT_FALSE(browser_opened);
}

TEST(KeyringSessions, WithoutASecretServiceTheRefreshAndTheSignInFailAtOnce) {
  if (!testing::in_keyring_session()) {
    if (auto missing = testing::keyring_tools_missing()) GTEST_SKIP() << *missing;
    testing::rerun_in_keyring_session("KeyringSessions.WithoutASecretServiceTheRefreshAndTheSignInFailAtOnce",
                                      testing::BusActivation::None);
    return;
  }
  SignInServices services;
  FakeAccountServices& accounts = services.accounts;
  platform::CredentialStore* store = services.store.get();
  const Account listed{.id = Uuid::random_v4(), .name = "Deniz", .uuid = std::string(32, 'a'),
                       .kind = AccountKind::Microsoft};
  // Joined to its cause without its full stop.
  const std::string unavailable = without_full_stop(std::string(platform::kKeyringUnavailableText));
  const auto refreshed = refresh_microsoft_session(listed, kFakeMicrosoftClientId, *store);
  ASSERT_FALSE(refreshed);
  EXPECT_TRUE(refreshed.error().text().starts_with(kKeyringReadFailed + unavailable + ": ")) << refreshed.error().text();
  bool browser_opened = true;
  const auto signed_in = sign_in(accounts, *store, &browser_opened);
  ASSERT_FALSE(signed_in);
  // The bus's own English reason comes last, as the cause.
  EXPECT_TRUE(signed_in.error().text().starts_with(kSignInNotStarted + unavailable + ": ")) << signed_in.error().text();
  EXPECT_FALSE(browser_opened);
}

}  // namespace
}  // namespace zenvar

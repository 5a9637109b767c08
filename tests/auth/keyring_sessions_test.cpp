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

// A whole sign-in in the browser against the fakes, the token stored in `store`.
Result<Account> sign_in(FakeAccountServices& accounts, platform::CredentialStore& store) {
  std::promise<std::string> opened;
  const std::atomic<bool> cancel{false};
  auto signing_in = std::async(std::launch::async, [&] {
    const SignInContext context{.credentials = store, .opener = [&](const std::string& address) -> Status {
                                  opened.set_value(address);
                                  return {};
                                }};
    return microsoft_sign_in(kFakeMicrosoftClientId, cancel, [](const std::string&) {}, context);
  });
  auto callback = accounts.authorize(opened.get_future().get());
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

constexpr const char* kKeyringReadFailed = "Windows kimlik bilgileri okunamadı; eski kayıtlar korunuyor.";
constexpr const char* kSessionNotStored = "Oturum Windows Kimlik Bilgisi Yöneticisi'ne kaydedilemedi.: ";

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
// with the read-failure text, never with "no stored session", which would send the player into a
// sign-in; a new sign-in ends with the store's text instead of waiting for an unlock prompt.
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

  EXPECT_EQ(refresh_microsoft_session(*account, kFakeMicrosoftClientId, *store).error().text(), kKeyringReadFailed);
  const auto again = sign_in(accounts, *store);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), std::string(kSessionNotStored) + "Platform secure storage failure: the keyring is locked");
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
  EXPECT_EQ(refresh_microsoft_session(listed, kFakeMicrosoftClientId, *store).error().text(), kKeyringReadFailed);
  const auto signed_in = sign_in(accounts, *store);
  ASSERT_FALSE(signed_in);
  EXPECT_TRUE(signed_in.error().text().starts_with(std::string(kSessionNotStored) + "Couldn't access platform secure storage: "))
      << signed_in.error().text();
}

}  // namespace
}  // namespace zenvar

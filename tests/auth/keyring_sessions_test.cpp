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

TEST(KeyringSessions, SignInRefreshAndRemovalThroughTheSecretService) {
  if (!testing::in_keyring_session()) {
    if (auto missing = testing::keyring_tools_missing()) GTEST_SKIP() << *missing;
    testing::rerun_in_keyring_session("KeyringSessions.SignInRefreshAndRemovalThroughTheSecretService");
    return;
  }
  const testing::KeyringDaemon keyring;
  ASSERT_TRUE(keyring.ready()) << keyring.log();
  FakeHttpsServer server;
  const testing::ScopedHttpTestHooks hooks(server);
  FakeAccountServices accounts(server);
  const std::unique_ptr<platform::CredentialStore> store = platform::make_secret_service_store();

  std::promise<std::string> opened;
  const std::atomic<bool> cancel{false};
  auto signing_in = std::async(std::launch::async, [&] {
    const SignInContext context{.credentials = *store, .opener = [&](const std::string& address) -> Status {
                                  opened.set_value(address);
                                  return {};
                                }};
    return microsoft_sign_in(kFakeMicrosoftClientId, cancel, [](const std::string&) {}, context);
  });
  auto callback = accounts.authorize(opened.get_future().get());
  ASSERT_TRUE(callback) << callback.error().text();
  testing::browse(*callback);
  const auto account = signing_in.get();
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

}  // namespace
}  // namespace zenvar

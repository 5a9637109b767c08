/*
 * Drives the bridge's services against a real core queue, fake web services and a replaced music
 * session, to show that they share the launcher's own core, credential store and session instead
 * of keeping separate ones. Each test builds its own surroundings and depends on no other.
 */
#include "app/bridge_services.h"

#include <gtest/gtest.h>

#include <future>

#include "community/spotify_session_test_hooks.h"
#include "fake_services/account_services.h"
#include "support/fake_https_server.h"
#include "support/loopback_browser.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

// The bridge's requests reach the core's queue as the core's own commands, and its answer (or
// refusal) comes back; once the core has gone, the bridge hears so at once.
TEST(BridgeServices, TheBridgeTalksToTheCoreThroughItsQueue) {
  auto [service, receiver] = make_core_queue(4);
  auto core = std::make_shared<CoreService>(std::move(service));
  const BridgeServices services = launcher_bridge_services(
      core, BridgeSystem{.credentials = platform::make_memory_credential_store(), .opener = {}, .data_dir = {}});

  const Uuid id = Uuid::random_v4();
  // The call waits for the core's reply, and this test plays the core on its own thread, so the
  // question has to be asked from another one.
  auto asked = std::async(std::launch::async, [&] { return services.core(bridge_command::SelectAccount{id}); });
  auto received = receiver.receive_for(std::chrono::hours(1));
  auto& request = std::get<CoreRequest>(received);
  ASSERT_TRUE(std::holds_alternative<command::SelectAccount>(request.command));
  EXPECT_EQ(std::get<command::SelectAccount>(request.command).id, id);
  // Answering with a refusal shows that the error text reaches the asker unchanged.
  std::move(request.reply).send(std::unexpected(std::string("Hesap bulunamadı.")));
  EXPECT_EQ(asked.get().error(), "Hesap bulunamadı.");

  struct Case {
    BridgeCommand sent;
    // The position of the command in the Command variant, which tells the kinds apart without
    // comparing their contents.
    std::size_t expected;
  };
  const Case cases[] = {
      {bridge_command::Snapshot{}, Command(command::Snapshot{}).index()},
      {bridge_command::GetNews{}, Command(command::GetNews{}).index()},
      {bridge_command::AddLocalAccount{"Steve"}, Command(command::AddLocalAccount{}).index()},
      {bridge_command::AddMicrosoftAccount{}, Command(command::AddMicrosoftAccount{}).index()},
  };
  for (const Case& c : cases) EXPECT_EQ(core_command_of(c.sent).index(), c.expected);
  EXPECT_FALSE(std::get<command::GetNews>(core_command_of(bridge_command::GetNews{})).refresh);

  // Drops the test's own reference to the core. The refusal that follows shows that the services
  // do not keep the core alive themselves.
  core.reset();
  EXPECT_EQ(services.core(bridge_command::Snapshot{}).error(), "Çekirdek kapalı.");
}

// The game's sign-in is the launcher's browser sign-in, on the launcher's credential store and
// opener: the account it gives is at once refreshed from the token it stored there.
TEST(BridgeServices, TheGamesSignInKeepsTheSessionTheLauncherRefreshes) {
  // Declared first and so destroyed last: the hooks and the fake account services refer to this
  // server.
  testing::FakeHttpsServer server;
  testing::ScopedHttpTestHooks hooks{server};
  testing::FakeAccountServices accounts{server};
  testing::TempDir data;
  std::shared_ptr<platform::CredentialStore> store = platform::make_memory_credential_store();
  // Lives outside the opener because the future of std::async waits in its destructor. Dropped
  // inside the opener, it would hold up the sign-in until the browser had finished its visit.
  std::future<std::string> browser;
  const BridgeSystem system{.credentials = store,
                            .opener = [&](const std::string& address) -> Status {
                              auto callback = accounts.authorize(address);
                              if (!callback) return std::unexpected(callback.error());
                              browser = std::async(std::launch::async, [url = *callback] { return testing::browse(url); });
                              return {};
                            },
                            .data_dir = data.path()};
  const BridgeServices services = launcher_bridge_services(std::weak_ptr<const CoreService>{}, system);

  const std::atomic<bool> cancel{false};
  const Result<Account> account = services.sign_in(testing::kFakeMicrosoftClientId, cancel);
  ASSERT_TRUE(account) << account.error().text();
  browser.get();
  EXPECT_EQ(account->kind, AccountKind::Microsoft);
  EXPECT_EQ(account->name, "Alex");
  // Only the account and the client id are handed over, so the token needed for the refresh can
  // come only from the store that the sign-in wrote to.
  const Result<MinecraftSession> session = services.refresh_session(*account, testing::kFakeMicrosoftClientId);
  ASSERT_TRUE(session) << session.error().text();
  EXPECT_EQ(session->access_token, accounts.minecraft_token());
}

// The music routes reach the process's music session, the one the interface's commands use.
TEST(BridgeServices, TheMusicRoutesReachTheProcesssMusicSession) {
  testing::FakeHttpsServer server;
  testing::ScopedHttpTestHooks hooks{server};
  const auto store = platform::make_memory_credential_store();
  // The port appears again in the redirect address expected below, which shows that the answer
  // comes from this very session.
  SpotifySession session{SpotifyEnvironment{.credentials = store.get(), .callback_port = 43999}};
  replace_process_spotify_session(&session);
  const BridgeServices services = launcher_bridge_services(
      std::weak_ptr<const CoreService>{}, BridgeSystem{.credentials = platform::make_memory_credential_store()});

  const Result<nlohmann::json> status = services.music.status();
  ASSERT_TRUE(status) << status.error().text();
  EXPECT_EQ(*status, nlohmann::json::parse(R"({"connected":false,"name":null,"redirect_uri":"http://127.0.0.1:43999/callback"})"));
  EXPECT_EQ(services.music.now_playing().error().text(), "Spotify bağlı değil.");
  EXPECT_EQ(services.music.control("play", std::nullopt).error().text(), "Spotify bağlı değil.");
  // Without a connection the routes answer on their own; not one request may have reached the
  // server.
  EXPECT_TRUE(server.requests().empty());
  // The session lives on this test's stack, so the process must let go of the pointer before the
  // test ends.
  replace_process_spotify_session(nullptr);
}

}  // namespace
}  // namespace zenvar

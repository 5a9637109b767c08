// A Microsoft account from the sign-in job to a game: the browser sign-in against the account
// fakes, then a launch of the stand-in game whose session is refreshed on the way.

#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "auth/stored_sessions.h"
#include "core/job_workers.h"
#include "core/launch_jobs.h"
#include "fake_services/fake_services.h"
#include "game/java_install.h"
#include "game/version_catalog.h"
#include "job_events.h"
#include "records/appearance_store.h"
#include "support/loopback_browser.h"
#include "support/required_tools.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

// Passed straight to install_java_runtime, which is called here without a job and so has no cancel
// flag of its own.
const std::atomic<bool> kNeverCancelled{false};
const StatusReport kNoStatus = [](const std::string&) {};

namespace fs = std::filesystem;
using testing::drain_events;
using testing::events_of;
using testing::FakeServices;
using testing::kFakeMicrosoftClientId;
using testing::read_file_text;
using testing::status_texts;
using testing::TempDir;

// The sign-in job with the player signing in in the "browser": its events, and the browser's page.
std::pair<std::vector<Event>, std::string> run_sign_in_job(testing::FakeAccountServices& accounts,
                                                           std::shared_ptr<platform::CredentialStore> credentials,
                                                           const fs::path& data_dir) {
  auto [sender, receiver] = make_event_channel();
  // Carries the sign-in address from the worker's thread to this one. A promise can be set once,
  // so opening the browser a second time would throw.
  std::promise<std::string> opened;
  // The opener captures the promise by reference, which holds because this function waits for the
  // worker before it returns.
  const JobServices job_services{std::move(credentials), [&](const std::string& address) -> Status {
                                   opened.set_value(address);
                                   return {};
                                 }};
  // The worker needs a thread of its own: it waits for the player while this thread plays the
  // browser. Called directly, it would keep this function from ever reaching the sign-in below.
  auto job = std::async(std::launch::async, [&] {
    device_login_worker(
        job::DeviceLogin{sender, std::string(kFakeMicrosoftClientId), make_cancel_flag(), nullptr, data_dir},
        job_services);
  });
  // The get() blocks until the worker has opened the address. The fake services then give the
  // callback address that the browser visits next.
  auto callback = accounts.authorize(opened.get_future().get());
  EXPECT_TRUE(callback) << callback.error().text();
  std::string page = testing::browse(*callback);
  // Waits for the worker to end, so that the drain that follows sees all of its events, and
  // rethrows anything it threw.
  job.get();
  return {drain_events(receiver), std::move(page)};
}

// The refusal comes as an error inside the one AccountResult. The browser's page still carries the
// text for a completed sign-in, so the page and the account result have to be checked separately.
TEST(SignInJob, AFailedSignInReportsItsTextAsTheAccountResult) {
  const TempDir data;
  testing::FakeHttpsServer server;
  const testing::ScopedHttpTestHooks hooks(server);
  testing::FakeAccountServices accounts(server);
  accounts.refuse_xsts(2148916238);  // a child account
  const auto [events, page] = run_sign_in_job(accounts, platform::make_memory_credential_store(), data.path());
  const auto results = events_of<event::AccountResult>(events);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_FALSE(results[0].result);
  EXPECT_EQ(results[0].result.error(),
            "Hesap doğrulama başarısız (401 Unauthorized). Xbox profili, hesap kısıtlamaları ve ZenvarLauncher "
            "uygulamasının Minecraft API erişimini kontrol edin.");
  // Without a chosen language the page speaks both of the default ones.
  EXPECT_NE(page.find("Giriş tamamlandı, bu sekmeyi kapatabilirsin. / Signed in"), std::string::npos);
}

// The offline mirror: a version of the stand-in game, Java runtimes and the account services.
class MicrosoftAccountJobsTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the body can use both optionals
  // without checking them.
  void SetUp() override {
    ZENVAR_REQUIRE_JDK();
    auto started = FakeServices::start(dir_ / "mirror", testing::FakeServicesOptions{.assets = 5});
    ASSERT_TRUE(started) << started.error().text();
    services_.emplace(std::move(*started));
    // Taken from the services in their final place and not from the local result they were moved
    // out of, since the hooks must point at the server that stays alive.
    hooks_.emplace(services_->server());
  }

  // A sibling of the mirror folder, so the launcher's files and the files being served don't mix.
  fs::path data() const { return dir_ / "data"; }

  TempDir dir_;
  std::optional<FakeServices> services_;
  // Both optionals are filled in SetUp, because starting the services can fail. The hooks come
  // last so that they are destroyed before the server, and the folder outlives both.
  std::optional<testing::ScopedHttpTestHooks> hooks_;
  // Shared by the sign-in and the launch: the first stores the refresh token that the second has
  // to read.
  std::shared_ptr<platform::CredentialStore> credentials_ = platform::make_memory_credential_store();
};

// Follows one account through both jobs: sign in, check the stored refresh token, install Java,
// launch, then compare what the game and its log received. The steps depend on each other, so
// reordering them breaks the later checks.
TEST_F(MicrosoftAccountJobsTest, SignedInOnceThenPlaysWithAFreshTokenThatNoLogShows) {
  Preferences preferences = default_preferences();
  preferences.language = "de";
  // Has to be on disk before the sign-in starts, because the page's language comes from the
  // preferences in the data folder.
  testing::write_file(appearance_path(data()), serialize_preferences(preferences, json::Form::Pretty));

  const auto [signed_in, page] = run_sign_in_job(services_->accounts(), credentials_, data());
  EXPECT_NE(page.find("Anmeldung abgeschlossen"), std::string::npos);  // the interface's language
  EXPECT_EQ(status_texts(signed_in), (std::vector<std::string>{"Microsoft giriş sayfası tarayıcıda açıldı. Girişi orada tamamla.",
                                                               "Minecraft hesabı doğrulanıyor…"}));
  const auto results = events_of<event::AccountResult>(signed_in);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_TRUE(results[0].result) << results[0].result.error();
  const Account account = *results[0].result;
  EXPECT_EQ(account.name, "Alex");
  // Kept now because the launch replaces it; the comparison after the launch needs the old value.
  const std::string first_refresh_token = services_->accounts().refresh_token();
  EXPECT_EQ(credentials_->read(microsoft_session_entry(account).value()).value(), first_refresh_token);

  // Installs the runtime ahead of time, so the launch can go through to Finished instead of
  // stopping to ask for a Java.
  ASSERT_TRUE(install_java_runtime(data(), 17, kNeverCancelled, kNoStatus));
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.name = "Hayatta Kalma";
  profile.version = services_->version_id();
  State records;
  records.accounts = {account};
  records.profiles = {profile};
  records.selected_account = account.id;
  records.selected_profile = profile.id;
  // The same client id as in the sign-in job, now taken from the records, for the refresh during
  // the launch.
  records.microsoft_client_id = kFakeMicrosoftClientId;
  records.memory_mb = 2048;
  const ManifestVersion version = load_version_manifest(data()).value().front();

  auto [sender, receiver] = make_event_channel();
  // The fields left out at the end of the job keep their defaults. The credential store must be
  // the one used for signing in, or there would be no session to refresh.
  launch_worker(job::Launch{sender, data(), records, version, std::nullopt, make_cancel_flag(), nullptr}, credentials_);
  const std::vector<Event> events = drain_events(receiver);
  const auto finished = events_of<event::Finished>(events);
  ASSERT_EQ(finished.size(), 1u);
  ASSERT_TRUE(finished[0].result) << finished[0].result.error();

  // The launch refreshed the session: the rotated refresh token is stored, and the game got the
  // Minecraft token of that refresh, the player's uuid, name and user type.
  const std::string token = services_->accounts().minecraft_token();
  EXPECT_NE(services_->accounts().refresh_token(), first_refresh_token);
  EXPECT_EQ(credentials_->read(microsoft_session_entry(account).value()).value(), services_->accounts().refresh_token());
  const fs::path game_dir = data() / "instances" / profile.id.to_string();
  // The file has one argument per line. Searching for the flag, a line break, the value and
  // another line break therefore matches the whole value: "Alex" would not match "Alexa".
  const std::string arguments = read_file_text(game_dir / "arguments.txt");
  EXPECT_NE(arguments.find("--username\nAlex\n"), std::string::npos) << arguments;
  EXPECT_NE(arguments.find("--uuid\n853c80ef3c3749fdaa49938b674adae6\n"), std::string::npos);
  EXPECT_NE(arguments.find("--accessToken\n" + token + "\n"), std::string::npos);
  EXPECT_NE(arguments.find("--userType\nmsa\n"), std::string::npos);
  const std::string log = read_file_text(game_dir / "zenvarlauncher-game.log");
  // The game's log names the token, and the placeholder stands in its place. Checking for the
  // placeholder first shows that the line was written at all; without that, the absence of the
  // token would prove little.
  EXPECT_NE(log.find("token [OTURUM GİZLENDİ]"), std::string::npos) << log;
  EXPECT_EQ(log.find(token), std::string::npos);
  // The status texts are shown to the player, so they are held to the same rule as the log.
  for (const std::string& text : status_texts(events)) EXPECT_EQ(text.find(token), std::string::npos) << text;
  EXPECT_EQ(status_texts(events).front(), "Oturum hazırlanıyor…");
}

}  // namespace
}  // namespace zenvar

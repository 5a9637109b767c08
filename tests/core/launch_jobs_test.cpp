#include "core/launch_jobs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "auth/offline_accounts.h"
#include "fake_game.h"
#include "foundation/digest.h"
#include "game/java_detection.h"
#include "job_events.h"
#include "support/fake_https_server.h"
#include "support/required_tools.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::drain_events;
using testing::events_of;
using testing::FakeHttpsServer;
using testing::ScopedHttpTestHooks;
using testing::status_texts;
using testing::SyntheticVersion;
using testing::TempDir;

// A settings copy with one profile of the version and one offline account, both selected.
State settings_for(const std::string& version) {
  State settings;
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.name = "Hayatta Kalma";
  profile.version = version;
  const Account account = offline_player("Steve").value();
  settings.profiles = {profile};
  settings.accounts = {account};
  // The selections are ids, so they have to match entries placed in the lists just above.
  settings.selected_profile = profile.id;
  settings.selected_account = account.id;
  settings.memory_mb = 2048;
  return settings;
}

// Holds the data folder and the server for one test, with helpers that pair a served or unserved
// version with a worker call. Each test gets a fresh fixture, so runtimes, caches and recorded
// requests don't carry over.
class LaunchJobTest : public ::testing::Test {
 protected:
  // Serves a version file that asks for the Java major, and gives its manifest entry.
  ManifestVersion serve_version_file(std::uint32_t major) {
    const std::string text =
        nlohmann::json{{"id", "1.20.4"}, {"javaVersion", {{"majorVersion", major}}}}.dump();
    // The digest is taken from the exact text that is served and goes into both the route and the
    // manifest entry. Changing the text after this point would leave the entry describing other
    // bytes.
    const std::string sha1 = hex_digest(DigestAlgorithm::Sha1, text);
    server_.on("piston-meta.mojang.com", "/v1/packages/" + sha1 + "/1.20.4.json", Answer{.body = text});
    return unserved_version(sha1);
  }
  // Builds the entry without adding a route, so with the default digest of 40 letters 'a' a fetch
  // ends in HTTP 404. serve_version_file calls it with the real digest after adding the route.
  static ManifestVersion unserved_version(const std::string& sha1 = std::string(40, 'a')) {
    return ManifestVersion{"1.20.4", "https://piston-meta.mojang.com/v1/packages/" + sha1 + "/1.20.4.json", sha1,
                           "release"};
  }
  // A runtime of that major installed in the data folder: a script that answers like OpenJDK.
  fs::path install_fake_runtime(std::uint32_t major) {
    const fs::path java = dir_ / "runtimes" / std::to_string(major) / "temurin" / "bin" / "java";
    // The answer goes to stderr, where a real java prints its version. For major 17 the script
    // prints: openjdk version "17.0.9".
    testing::write_file(java, "#!/bin/sh\necho 'openjdk version \"" + std::to_string(major) + ".0.9\"' >&2\n");
    // A script needs the execute permission to be started as a program.
    fs::permissions(java, fs::perms::owner_all);
    return java;
  }
  // Returns everything the launch sent, in order. The worker has returned before the channel is
  // drained, and the settings' profile takes its version from the same entry that is launched.
  std::vector<Event> launch(const ManifestVersion& version, bool zclient = false) {
    auto [sender, receiver] = make_event_channel();
    launch_worker(job::Launch{sender, dir_.path(), settings_for(version.id), version, std::nullopt,
                              make_cancel_flag(), nullptr, zclient, false},
                  platform::make_memory_credential_store());
    return drain_events(receiver);
  }
  std::vector<Event> java_job(const ManifestVersion& version, bool install) {
    auto [sender, receiver] = make_event_channel();
    java_worker(job::Java{sender, dir_.path(), "", version, make_cancel_flag(), nullptr, install});
    return drain_events(receiver);
  }

  TempDir dir_;
  FakeHttpsServer server_;
  // Declared after server_ because it is built from it. Members are destroyed in reverse order, so
  // the hooks go before the server they refer to.
  ScopedHttpTestHooks hooks_{server_};
};

// No runtime of major 99 is in the data folder, so the launch ends by handing the question back as
// JavaMissing. A Finished event here would make the count 2.
TEST_F(LaunchJobTest, WithoutJavaOfTheNeededMajorOnlyTheJavaCheckIsReported) {
  const std::vector<Event> events = launch(serve_version_file(99));
  ASSERT_EQ(events.size(), 1u);
  const auto& checked = std::get<event::JavaChecked>(events[0]);
  ASSERT_TRUE(checked.result);
  EXPECT_EQ(*checked.result,
            JavaStatus(JavaMissing{99, "Uyumlu Java 99 bulunamadı. Nasıl kurmak istediğinizi seçin."}));
  EXPECT_EQ(server_.requests().size(), 1u);  // the version file alone
}

// In contrast to a missing Java, a failed fetch closes the launch with Finished holding the error.
// Just the start of the text is compared, which leaves the rest free to change.
TEST_F(LaunchJobTest, AVersionFileThatCannotBeFetchedEndsTheLaunch) {
  const std::vector<Event> events = launch(unserved_version());
  ASSERT_EQ(events.size(), 1u);
  const auto& finished = std::get<event::Finished>(events[0]);
  ASSERT_FALSE(finished.result);
  EXPECT_TRUE(finished.result.error().starts_with("1.20.4.json indirilemedi: Sunucu HTTP 404")) << finished.result.error();
}

TEST_F(LaunchJobTest, AClientModLaunchStopsWhenTheClientModCannotBeInstalled) {
  // The loader value is shaped like a path and is refused as a version id.
  testing::write_file(dir_ / "zclient.json", R"({"loader":"../x"})");
  const std::vector<Event> events = launch(serve_version_file(17), true);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<event::Finished>(events[0]).result.error(), "ZClient hazırlanamadı: Fabric sürüm kimliği geçersiz.");
  // The version file was available on the server, so an empty request list proves that the client
  // mod is prepared before that file is fetched.
  EXPECT_TRUE(server_.requests().empty());
}

// The client mod's in-game server list is the launcher's own, from the data folder's cache.
TEST_F(LaunchJobTest, AClientModLaunchPreparesItsGameFolderFirst) {
  testing::write_file(dir_ / "servers-cache.json",
                      R"({"version":2,"servers":[{"id":"a","name":"A","address":"Play.Example.org","country":"tr"}]})");
  // Major 99 stops the launch at the Java check, which lets the test inspect the prepared folder
  // without a game being started.
  const std::vector<Event> events = launch(serve_version_file(99), true);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<event::JavaChecked>(events[0]));
  EXPECT_TRUE(fs::exists(dir_ / "zclient" / "game" / "mods" / "ZClient.jar"));
  const auto servers =
      nlohmann::json::parse(testing::read_file_text(dir_ / "zclient" / "game" / "zclient" / "servers.json"));
  ASSERT_EQ(servers["servers"].size(), 1u);
  // The cache holds "Play.Example.org"; the address arrives in the game's list in lower case.
  EXPECT_EQ(servers["servers"][0]["address"], "play.example.org");
}

// One worker serves both jobs. The install flag decides whether the result comes back as
// JavaChecked or as JavaInstalled, and both carry the same JavaReady value with the runtime's
// path.
TEST_F(LaunchJobTest, TheJavaJobChecksOrInstallsForTheVersionsMajor) {
  const fs::path runtime = install_fake_runtime(17);
  const ManifestVersion version = serve_version_file(17);

  std::vector<Event> events = java_job(version, false);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<event::JavaChecked>(events[0]).result, JavaStatus(JavaReady{17, runtime}));

  // Installing with that runtime present still goes through the installer, which reports it.
  events = java_job(version, true);
  // The status text comes first and the result second, so events[1] is the closing event.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(status_texts(events), std::vector<std::string>{"Java 17 zaten ZenvarLauncher içinde kurulu."});
  EXPECT_EQ(std::get<event::JavaInstalled>(events[1]).result, JavaStatus(JavaReady{17, runtime}));
}

// The flag also picks the event type on failure: the same fetch error closes a check with
// JavaChecked and an install with JavaInstalled.
TEST_F(LaunchJobTest, AJavaJobWhoseVersionFileCannotBeFetchedReportsTheErrorByItsKind) {
  std::vector<Event> events = java_job(unserved_version(), false);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(std::get<event::JavaChecked>(events[0]).result.error().starts_with("1.20.4.json indirilemedi: Sunucu HTTP 404"));

  events = java_job(unserved_version(), true);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(std::get<event::JavaInstalled>(events[0]).result.error().starts_with("1.20.4.json indirilemedi: Sunucu HTTP 404"));
}

TEST_F(LaunchJobTest, InstallJobsEndWithTheirClosingEvent) {
  const SyntheticVersion version;
  version.serve(server_);
  State settings = settings_for(version.id());
  // A copy, not a reference: the profile inside settings is edited further down, while the job
  // keeps receiving this unedited one.
  const Profile quick = settings.profiles[0];

  // The three jobs share this channel. Draining it after each worker keeps one job's events from
  // being counted as the next one's.
  auto [sender, receiver] = make_event_channel();
  install_version_worker(
      job::InstallVersion{sender, dir_.path(), quick, settings, version.manifest_entry(), make_cancel_flag(), nullptr});
  std::vector<Event> events = drain_events(receiver);
  EXPECT_TRUE(std::ranges::count(status_texts(events), "Profil dosyaları indirildi ve doğrulandı.") == 1);
  ASSERT_TRUE(std::holds_alternative<event::QuickInstalled>(events.back()));
  EXPECT_EQ(std::get<event::QuickInstalled>(events.back()).result, quick);

  install_profile_worker(job::InstallProfile{sender, dir_.path(), settings, version.manifest_entry(),
                                             make_cancel_flag(), nullptr});
  events = drain_events(receiver);
  ASSERT_TRUE(std::holds_alternative<event::Finished>(events.back()));
  EXPECT_TRUE(std::get<event::Finished>(events.back()).result);

  // Failing in the middle, after the version file was fetched: the error closes the job.
  settings.profiles[0].loader = Loader::Fabric;
  settings.profiles[0].loader_version = "0.16.9";
  install_version_worker(
      job::InstallVersion{sender, dir_.path(), quick, settings, version.manifest_entry(), make_cancel_flag(), nullptr});
  events = drain_events(receiver);
  EXPECT_TRUE(std::get<event::QuickInstalled>(events.back())
                  .result.error()
                  .starts_with("Fabric profili alınamadı ve önbellek yok: "));
}

TEST_F(LaunchJobTest, ALaunchPlaysTheGameAndFinishesWhenItEnds) {
  ZENVAR_REQUIRE_JDK();
  const TempDir work;
  const std::expected<std::string, std::string> jar = testing::build_fake_game_jar(work.path());
  ASSERT_TRUE(jar) << jar.error();
  // Checked up front because a launch without Java 17 would end with JavaChecked, and the
  // expectations below would then fail without saying why.
  ASSERT_TRUE(std::holds_alternative<JavaReady>(find_java(dir_.path(), "", 17)))
      << "the launcher found no Java 17 runtime beside the JDK that built the stand-in game";
  const SyntheticVersion version(testing::SyntheticVersionOptions{
      .client_jar = *jar, .arguments = nlohmann::json::parse(testing::fake_game_arguments_json())});
  version.serve(server_);

  const std::vector<Event> events = launch(version.manifest_entry());
  const std::vector<std::string> texts = status_texts(events);
  EXPECT_TRUE(std::ranges::any_of(texts, [](const std::string& t) { return t.starts_with("Minecraft çalışıyor · işlem "); }));
  EXPECT_TRUE(std::ranges::count(texts, "Minecraft açıldı. İyi oyunlar!") == 1);
  EXPECT_TRUE(std::ranges::count(texts, "Oyun kapandı. Yeniden oynamaya hazır.") == 1);
  // What the core acts on comes as the game's news, beside those texts.
  std::vector<GameNews> news;
  for (const event::Game& game : events_of<event::Game>(events)) news.push_back(game.news);
  // Comparing whole vectors fixes the order and the number of news items as well as their content.
  // The address of the server being joined travels as the text of the last item.
  EXPECT_EQ(news, (std::vector<GameNews>{{GameNewsKind::Running, ""},
                                         {GameNewsKind::Ready, ""},
                                         {GameNewsKind::ServerConnecting, "play.example.org:25565"}}));
  ASSERT_TRUE(std::holds_alternative<event::Finished>(events.back()));
  EXPECT_TRUE(std::get<event::Finished>(events.back()).result);
  // A launch that finds its Java goes on without reporting the check.
  EXPECT_TRUE(events_of<event::JavaChecked>(events).empty());
}

}  // namespace
}  // namespace zenvar

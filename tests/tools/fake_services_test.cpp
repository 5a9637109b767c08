/*
 * Runs the launcher's own download, launch, news, server ping and music code against a local
 * mirror of the services it talks to. The fixture starts a mirror in a temporary directory, loads
 * its address and CA file into the HTTP test hooks, and clears the hooks afterwards. The tests
 * then call launcher functions and compare the results with the fixed content the mirror serves,
 * some of them also with its request and download counters. One test swaps in a second mirror, and
 * the last runs the mirror as a program and reads what it prints.
 */
#include "fake_services/fake_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <sstream>

#include "auth/offline_accounts.h"
#include "community/news.h"
#include "community/server_list.h"
#include "community/spotify_player.h"
#include "community/status_ping.h"
#include "fake_services/community_services.h"
#include "fake_services/discover_services.h"
#include "fake_services/mod_sets.h"
#include "fake_services/platform_services.h"
#include "foundation/http_client.h"
#include "foundation/http_test_hooks.h"
#include "game/java_detection.h"
#include "game/java_install.h"
#include "game/launch.h"
#include "game/version_catalog.h"
#include "loaders/loader_dispatch.h"
#include "loopback_sockets.h"
#include "platform/process.h"
#include "platform/srv_test_hooks.h"
#include "support/required_tools.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

// Passed to the Java installs as their cancel flag; being const it stays false, so an install runs
// until it succeeds or fails.
const std::atomic<bool> kNeverCancelled{false};
const StatusReport kNoStatus = [](const std::string&) {};

namespace fs = std::filesystem;
using testing::FakeServices;
using testing::read_file_text;
using testing::ScopedEnv;
using testing::TempDir;

// The launcher pointed at the mirror the way a separate process is: through the two
// environment settings.
class FakeServicesTest : public ::testing::Test {
 protected:
  // The two settings are held by local objects, so the hooks have to be loaded from them before
  // this method returns.
  void SetUp() override {
    ZENVAR_REQUIRE_JDK();
    auto started = FakeServices::start(dir_ / "mirror");
    ASSERT_TRUE(started) << started.error().text();
    // The mirror comes out of a start that can fail, after the fixture itself exists; hence the
    // optional, filled here by moving the result in.
    services_.emplace(std::move(*started));
    ScopedEnv connect("ZENVARLAUNCHER_TEST_CONNECT_TO", services_->connect_to());
    ScopedEnv ca("ZENVARLAUNCHER_TEST_CA_FILE", services_->ca_file().string());
    load_http_test_hooks_from_environment();
  }
  // The hooks outlive the fixture. Left set, they would send a later test's requests to a mirror
  // that has already stopped.
  void TearDown() override { set_http_test_hooks(std::nullopt); }

  fs::path data() const { return dir_ / "data"; }

  // Builds a state in memory with one profile and one offline account, both selected, and launches
  // the version with it. The profile id is random, so a second call gets a new instance folder
  // while sharing the rest of data(), and game_dir_ points at the latest launch.
  Status launch(const ManifestVersion& version) {
    Profile profile;
    profile.id = Uuid::random_v4();
    profile.name = "Deneme";
    profile.version = version.id;
    const Account account = offline_player("ZenvarTest").value();
    State settings;
    settings.profiles = {profile};
    settings.accounts = {account};
    settings.selected_profile = profile.id;
    settings.selected_account = account.id;
    game_dir_ = data() / "instances" / profile.id.to_string();
    LaunchRequest request{data(), settings, version, std::make_shared<std::atomic<bool>>(false),
                          [this](const std::string& text) {
                            // The lock lets the launch report from a thread other than the test's.
                            std::lock_guard lock(mutex_);
                            reports_.push_back(text);
                          },
                          false, std::nullopt};
    // One dispatcher fills both loader slots.
    return launch_profile(request, LaunchLoaders{loaders_, loaders_});
  }

  // Declared before services_ and so destroyed after it: the mirror, whose files lie in dir_ /
  // "mirror", goes first.
  TempDir dir_;
  std::optional<FakeServices> services_;
  LoaderDispatch loaders_;
  fs::path game_dir_;
  std::mutex mutex_;
  std::vector<std::string> reports_;
};

// The steps build on each other: the Java installed first is the one the launch has to find, and
// the version launched is the one the list gave. All three steps are then repeated to show that
// nothing is downloaded again.
TEST_F(FakeServicesTest, ServesAJavaAndAVersionThatLaunchWithItThenNothingTwice) {
  auto java = install_java_runtime(data(), 17, kNeverCancelled, kNoStatus);
  ASSERT_TRUE(java) << java.error().text();
  // Two folders lie between the major's folder and bin. For runtimes/17/a/b/bin/java the four
  // steps up give bin, b, a and then 17.
  EXPECT_EQ(java->parent_path().parent_path().parent_path().parent_path(), data() / "runtimes" / "17");

  auto versions = load_version_manifest(data());
  ASSERT_TRUE(versions) << versions.error().text();
  ASSERT_EQ(versions->size(), 1u);
  EXPECT_EQ(versions->front().id, "1.21.4");

  auto launched = launch(versions->front());
  ASSERT_TRUE(launched) << launched.error().text();
  // The stand-in game ran through the installed runtime's bin/java, natives unpacked.
  EXPECT_EQ(resolve_java(data(), "", 17), *java);
  // The file holds one argument per line. Only the first four are compared: the account name and
  // the version id that launch() put in the request.
  const std::string arguments = read_file_text(game_dir_ / "arguments.txt");
  EXPECT_TRUE(arguments.starts_with("--username\nZenvarTest\n--version\n1.21.4\n")) << arguments;
  EXPECT_NE(read_file_text(game_dir_ / "zenvarlauncher-game.log").find("natives present: true"), std::string::npos);
  EXPECT_TRUE(std::ranges::find(reports_, "Oyun kapandı. Yeniden oynamaya hazır.") != reports_.end());
  // The walk also yields the folders the objects are sorted into, so only regular files are
  // counted.
  std::size_t assets = 0;
  for (const auto& entry : fs::recursive_directory_iterator(data() / "minecraft/assets/objects")) {
    assets += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(assets, 300u);

  // A second run revalidates the version list and downloads nothing.
  const std::size_t downloads = services_->downloads();
  // Both counters are read after the first run. Over the second run requests may rise by one, for
  // the version list, while downloads must stay equal, so a revalidation counts as a request but
  // not as a download.
  const std::size_t requests = services_->requests_served();
  ASSERT_TRUE(install_java_runtime(data(), 17, kNeverCancelled, kNoStatus));
  ASSERT_TRUE(load_version_manifest(data()));
  ASSERT_TRUE(launch(versions->front()));
  EXPECT_EQ(services_->downloads(), downloads);
  EXPECT_EQ(services_->requests_served(), requests + 1);
}

TEST_F(FakeServicesTest, EachOfferedRuntimeAnswersAsItsMajor) {
  // 8 is the legacy "1.8.0_…" numbering; the launcher's own probe reads the answer.
  for (const std::uint32_t major : services_->java_majors()) {
    auto java = install_java_runtime(data(), major, kNeverCancelled, kNoStatus);
    ASSERT_TRUE(java) << major << ": " << java.error().text();
    EXPECT_EQ(probe_java_version(*java), major);
  }
  // A major the mirror does not offer has to fail, not fall back to another one. It offers 8, 16,
  // 17 and 21, as the program's ready line in the last test shows.
  EXPECT_FALSE(install_java_runtime(data(), 11, kNeverCancelled, kNoStatus));
}

TEST_F(FakeServicesTest, ServesTheNewsTheBuiltInServersStatusesAndTheMusicService) {
  auto news = fetch_news();
  ASSERT_TRUE(news) << news.error().text();
  ASSERT_EQ(news->size(), 3u);  // the Bedrock article is left out
  EXPECT_EQ(news->front().title, "Lantern Nights in the Quiet Valley");
  EXPECT_EQ(news->front().url, "https://www.minecraft.net/en-us/article/lantern-valley");
  // Pictures arrive inside the article as data addresses, so whoever shows the news needs no
  // further request for them.
  for (const NewsArticle& article : *news) {
    ASSERT_TRUE(article.image) << article.title;
    EXPECT_TRUE(article.image->starts_with("data:image/png;base64,"));
  }

  if (services_->srv_nameserver().empty()) {
    // A non-fatal failure: without the name server the game server part is skipped, but the music
    // service is still checked.
    ADD_FAILURE() << "dnsmasq is missing (scripts/setup installs dnsmasq-base): no game server answers";
  } else {
    // Pointed at the name server the way a separate process is.
    platform::set_srv_test_nameserver(std::nullopt);
    // Has to be in place before the next line reads it.
    const ScopedEnv nameserver("ZENVARLAUNCHER_TEST_SRV_NAMESERVER", services_->srv_nameserver());
    platform::load_srv_test_nameserver_from_environment();
    const std::vector<Server> builtin = load_server_list(builtin_server_list()).value();
    std::vector<Server> chosen;
    // The order matters, as the statuses below are read by position: 0 answers, 1 has a record but
    // no listener, 2 has no record.
    for (const char* id : {"hypixel", "2b2t", "minehut"}) {
      chosen.push_back(*std::ranges::find(builtin, std::string(id), &Server::id));
    }
    const std::vector<ServerStatus> statuses = ping_servers(chosen);
    EXPECT_TRUE(statuses[0].online);
    EXPECT_EQ(statuses[0].players, 37u);
    EXPECT_EQ(statuses[0].motd, "Hypixel — Answered by the offline mirror (game server 1)");
    EXPECT_TRUE(statuses[0].favicon && statuses[0].favicon->starts_with("data:image/png;base64,"));
    EXPECT_FALSE(statuses[1].online);  // its record leads to a port where nothing listens
    EXPECT_FALSE(statuses[2].online);  // no record at all
  }

  // The music service's sign-in, with a browser that follows the authorisation page's redirect.
  const auto credentials = platform::make_memory_credential_store();
  // Started by the opener while authorize() runs, and declared before the session because the
  // opener captures it by reference.
  std::thread browser;
  SpotifySession session(SpotifyEnvironment{
      .credentials = credentials.get(),
      .opener = [&browser](const std::string& address) -> Status {
        // The fetch runs on its own thread, so the opener returns without waiting for the
        // sign-in's callback to be answered.
        browser = std::thread([address] {
          HttpClientConfig config;
          // The redirect itself is what is needed: its location header names the callback port,
          // path and query, which are then requested over a plain loopback socket.
          config.follow_redirects = false;
          auto page = HttpClient::create(config).value().fetch(HttpRequest{.url = *Url::parse(address)}, 4096);
          ASSERT_TRUE(page) << page.error().text();
          const Url callback = *Url::parse(page->response.header("location").value_or(""));
          EXPECT_EQ(testing::exchange_http(*callback.port(),
                                           "GET " + callback.path() + "?" + *callback.query() + " HTTP/1.1\r\n\r\n"),
                    "HTTP/1.1 200 OK");
        });
        return {};
      },
      .callback_port = testing::free_tcp_port()});
  const Status signed_in = session.authorize();
  // Joined before the assertion below, which leaves the test on failure; destroying a thread that
  // is still joinable would end the whole process.
  browser.join();
  ASSERT_TRUE(signed_in) << signed_in.error().text();
  EXPECT_EQ(fetch_spotify_profile(session).value().name, testing::kMirrorListenerName);
  const auto playing = fetch_spotify_playback(session);
  // Two levels: the request succeeded, and something is playing.
  ASSERT_TRUE(playing && *playing);
  EXPECT_EQ((*playing)->title, "Kuzey Rüzgârı");
  // The mirror keeps the player's state between requests, so both commands are checked by fetching
  // the playback again: another title after "next", and 35 as the volume.
  ASSERT_TRUE(control_spotify_player(session, "next", std::nullopt));
  ASSERT_TRUE(control_spotify_player(session, "volume", 35));
  EXPECT_EQ((*fetch_spotify_playback(session))->title, "Lantern Steps");
  EXPECT_EQ((*fetch_spotify_playback(session))->volume, 35);
}

// The status each address answers with.
std::vector<int> statuses_of(const std::vector<std::string>& addresses) {
  auto client = HttpClient::create(HttpClientConfig{});
  std::vector<int> statuses;
  for (const std::string& address : addresses) {
    auto answer = client.value().receive(HttpRequest{.url = *Url::parse(address)}, 64u << 20);
    // A refusal such as 500 is still an answer and gives its status; -1 stands for a request that
    // got none.
    statuses.push_back(answer ? answer->response.status : -1);
  }
  return statuses;
}

// Asks for the same addresses twice, first from the fixture's mirror and then from one started to
// refuse mod files, so only that option can explain a different status.
TEST_F(FakeServicesTest, RefusedModFilesAnswerAServerErrorWhileTheRestOfThePlatformsAnswers) {
  // A mod file of each place that serves one: a Modrinth project, a CurseForge file on each of
  // its two file servers, a project of the mod sets, and Discover's own project.
  const std::vector<std::string> files{
      testing::fake_platform_file("lantern-lib-1.0.0.jar")->url,
      testing::fake_platform_file("lantern-lib-cf-1.0.0.jar")->url,
      testing::fake_platform_file("lantern-lib-cf-1.1.0.jar")->url,
      testing::fake_mod_set_file("sodium-fabric-0.6.1.jar")->url,
      "https://cdn.modrinth.com/data/ThrnBlm1/versions/ThB120F1/thorn-bloom-1.0.0.jar",
  };
  // Pins which file server each of these two entries covers. If the mirror's files moved to one
  // host, the test would otherwise go on passing with less covered.
  ASSERT_EQ(Url::parse(files[1])->host(), "edge.forgecdn.net");
  ASSERT_EQ(Url::parse(files[2])->host(), "mediafilez.forgecdn.net");
  // What a refusal of the files leaves answering: the API and the pictures.
  const std::vector<std::string> others{
      "https://api.modrinth.com/v2/project/LntrnLb1/version",
      "https://api.modrinth.com/v2/version/GlH120F1",
      std::string(testing::kThornBloomIcon),
      "https://media.forgecdn.net/avatars/thumbnails/238001/logo.png",
  };
  EXPECT_EQ(statuses_of(files), std::vector<int>(files.size(), 200));
  EXPECT_EQ(statuses_of(others), std::vector<int>(others.size(), 200));

  auto refusing = FakeServices::start(dir_ / "refusing", {.refuse_mod_files = true});
  ASSERT_TRUE(refusing) << refusing.error().text();
  const ScopedEnv connect("ZENVARLAUNCHER_TEST_CONNECT_TO", refusing->connect_to());
  const ScopedEnv ca("ZENVARLAUNCHER_TEST_CA_FILE", refusing->ca_file().string());
  // Replaces the fixture's hooks, so the requests below go to the second mirror; TearDown clears
  // these too.
  load_http_test_hooks_from_environment();
  EXPECT_EQ(statuses_of(files), std::vector<int>(files.size(), 500));
  EXPECT_EQ(statuses_of(others), std::vector<int>(others.size(), 200));
  // Five files and four others make nine: refused requests are counted as well, and all of them
  // reached this mirror.
  EXPECT_EQ(refusing->requests_served(), files.size() + others.size());
}

TEST(FakeServicesProgram, PrintsTheEnvironmentAndStopsWhenItsInputCloses) {
  ZENVAR_REQUIRE_JDK();
  TempDir dir;
  // The child's standard input is empty, so the program stops as soon as it is ready.
  auto ran = platform::run_captured(
      platform::ChildCommand{.program = ZENVAR_FAKE_SERVICES_PROGRAM, .arguments = {(dir / "mirror").string()}},
      std::chrono::seconds(120));
  ASSERT_TRUE(ran && *ran);
  const platform::CapturedRun& run = **ran;
  EXPECT_TRUE(run.exit.success()) << run.standard_error;
  std::istringstream lines(run.standard_output);
  // The program prints these five lines in a fixed order. A line that is missing leaves its string
  // empty, and the checks below then fail on it.
  std::string connect_to, ca_file, nameserver, ready, stopped;
  std::getline(lines, connect_to);
  std::getline(lines, ca_file);
  std::getline(lines, nameserver);
  std::getline(lines, ready);
  std::getline(lines, stopped);
  // Entries have the form host:port:address:port and are joined by commas. The comparison stops
  // before the mirror's own port.
  EXPECT_TRUE(connect_to.starts_with("export ZENVARLAUNCHER_TEST_CONNECT_TO='piston-meta.mojang.com:443:127.0.0.1:"))
      << connect_to;
  EXPECT_NE(connect_to.find(",api.adoptium.net:443:127.0.0.1:"), std::string::npos);
  EXPECT_TRUE(ca_file.starts_with("export ZENVARLAUNCHER_TEST_CA_FILE='/")) << ca_file;
  EXPECT_TRUE(nameserver.starts_with("export ZENVARLAUNCHER_TEST_SRV_NAMESERVER='127.0.0.1:")) << nameserver;
  EXPECT_EQ(ready, "ready: Minecraft 1.21.4, Java 8 16 17 21, news, music service, game servers");
  EXPECT_EQ(stopped, "stopped: 0 requests served");
}

}  // namespace
}  // namespace zenvar

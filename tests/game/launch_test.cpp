#include "game/launch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/syscall.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "auth/offline_accounts.h"
#include "foundation/safe_open.h"
#include "fake_game.h"
#include "game/java_detection.h"
#include "loaders/loader_dispatch.h"
#include "support/fake_https_server.h"
#include "support/process_watch.h"
#include "support/required_tools.h"
#include "support/syscall_refusal.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

using testing::FakeHttpsServer;
using testing::read_file_text;
using testing::ScopedHttpTestHooks;
using testing::SyntheticVersion;
using testing::TempDir;

// The stand-in game, compiled once for all launch tests (with the JDK there).
const std::expected<std::string, std::string>& fake_game_jar() {
  static const TempDir work;
  static const std::expected<std::string, std::string> jar = testing::build_fake_game_jar(work.path());
  return jar;
}

// What a launch heard, shared with the game's output followers, which may outlive the launch (a
// launch that leaves the game running, or a follower still reading when the drain time ends) and
// the test with it: its sinks hold this, never the test.
struct Heard {
  std::mutex mutex;
  std::vector<std::string> texts;
  std::vector<GameNews> news;

  void add(const std::string& text) {
    std::lock_guard lock(mutex);
    texts.push_back(text);
  }
  bool has(std::string_view text) {
    std::lock_guard lock(mutex);
    return std::ranges::find(texts, text) != texts.end();
  }
};

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZENVAR_REQUIRE_JDK();
    ASSERT_TRUE(fake_game_jar()) << fake_game_jar().error();
    ASSERT_TRUE(std::holds_alternative<JavaReady>(find_java(dir_.path(), "", 17)))
        << "the launcher found no Java 17 runtime beside the JDK that built the stand-in game";
    version_.emplace(testing::SyntheticVersionOptions{.client_jar = *fake_game_jar(),
                                                      .arguments = nlohmann::json::parse(testing::fake_game_arguments_json())});
    version_->serve(server_);
    profile_.id = Uuid::random_v4();
    profile_.name = "Hayatta Kalma";
    profile_.version = version_->id();
    account_ = offline_player("Steve").value();
    settings_.profiles = {profile_};
    settings_.accounts = {account_};
    settings_.selected_profile = profile_.id;
    settings_.selected_account = account_.id;
    settings_.memory_mb = 2048;
  }

  LaunchRequest request(StatusReport report, bool install_only = false) {
    return LaunchRequest{.data_dir = dir_.path(),
                         .settings = settings_,
                         .version = version_->manifest_entry(),
                         .cancel = cancel_,
                         .report = std::move(report),
                         .install_only = install_only,
                         .join = std::nullopt,
                         .news = [heard = heard_](const GameNews& news) {
                           std::lock_guard lock(heard->mutex);
                           heard->news.push_back(news);
                         }};
  }
  Status launch(bool install_only = false) {
    return launch_profile(request([heard = heard_](const std::string& text) { heard->add(text); }, install_only),
                          LaunchLoaders{loaders_, loaders_});
  }
  std::filesystem::path game_dir() const { return dir_ / "instances" / profile_.id.to_string(); }
  bool reported(std::string_view text) { return heard_->has(text); }
  std::vector<GameNews> news() {
    std::lock_guard lock(heard_->mutex);
    return heard_->news;
  }

  TempDir dir_;
  std::optional<SyntheticVersion> version_;
  FakeHttpsServer server_;
  ScopedHttpTestHooks hooks_{server_};
  Profile profile_;
  Account account_;
  State settings_;
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  LoaderDispatch loaders_;
  std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
};

TEST_F(LaunchTest, InstallsAndPlaysTheGameThenPlaysAgainWithoutDownloading) {
  // Settings files whose names a backup cannot hold are named, and the launch goes on.
  testing::write_file(game_dir() / "options.txt", "fov:70");
  testing::write_file(game_dir() / "config" / "caf\xE9.json", "{}");
  testing::write_file(game_dir() / "config" / "server:25565.json", "{}");
  auto launched = launch();
  ASSERT_TRUE(launched) << launched.error().text();
  EXPECT_TRUE(reported("Adı yedeğe yazılamayan ayar dosyaları yedeklenmedi: config/caf\uFFFD.json"));
  EXPECT_TRUE(reported("Profil ayarları yedeklendi."));

  const std::string arguments = read_file_text(game_dir() / "arguments.txt");
  EXPECT_TRUE(arguments.starts_with("--username\nSteve\n--version\n1.20.1\n--gameDir\n" + game_dir().string() + "\n"))
      << arguments;
  EXPECT_NE(arguments.find("\n--accessToken\n0\n--userType\nmsa\n--versionType\nrelease\n--classpath\n"),
            std::string::npos)
      << arguments;
  EXPECT_EQ(arguments.find("--demo"), std::string::npos);
  EXPECT_NE(arguments.find("/minecraft/versions/1.20.1/1.20.1.jar\n--natives\n"), std::string::npos);

  const std::string log = read_file_text(game_dir() / "zenvarlauncher-game.log");
  EXPECT_NE(log.find("natives present: true"), std::string::npos) << log;
  EXPECT_NE(log.find("a line on the error stream"), std::string::npos);
  EXPECT_TRUE(reported("Minecraft başlatılıyor…"));
  EXPECT_TRUE(reported("Minecraft açıldı. İyi oyunlar!"));
  EXPECT_TRUE(reported("Oyun kapandı. Yeniden oynamaya hazır."));
  EXPECT_EQ(news(), (std::vector<GameNews>{{GameNewsKind::Running, ""},
                                           {GameNewsKind::Ready, ""},
                                           {GameNewsKind::ServerConnecting, "play.example.org:25565"}}));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "minecraft/installations/1.20.1-vanilla-none.json"));
  EXPECT_TRUE(std::filesystem::exists(game_dir() / ".zenvarlauncher-install.json"));

  // Again with everything in place: nothing fetched, and none of the records is written anew (each
  // write would cost a sync).
  const std::vector<std::filesystem::path> records{dir_ / "minecraft/installations/1.20.1-vanilla-none.json",
                                                   game_dir() / ".zenvarlauncher-install.json",
                                                   dir_ / "minecraft/verified-files.json"};
  std::vector<std::filesystem::file_time_type> written;
  for (const auto& record : records) {
    // Back in time, so that a rewrite shows whatever the clock's grain.
    std::filesystem::last_write_time(record, std::filesystem::last_write_time(record) - std::chrono::seconds(10));
    written.push_back(std::filesystem::last_write_time(record));
  }
  const std::size_t requests = server_.requests().size();
  ASSERT_TRUE(launch());
  EXPECT_EQ(server_.requests().size(), requests);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(std::filesystem::last_write_time(records[i]), written[i]) << records[i];
  }
}

TEST_F(LaunchTest, AGameThatFailsEndsWithItsExitCode) {
  testing::write_file(game_dir() / "exit-code.txt", "3");
  auto launched = launch();
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error().text(),
            "Minecraft hata koduyla kapandı: exit code: 3. Profil klasöründeki zenvarlauncher-game.log dosyasını "
            "kontrol edin.");
}

// A cancel heard once the files are ready, while the settings are backed up, keeps the game from
// starting, and the last launch's game log stays as it was.
TEST_F(LaunchTest, ACancelBeforeTheGameStartsKeepsItFromStarting) {
  testing::write_file(game_dir() / "options.txt", "fov:70");
  testing::write_file(game_dir() / "zenvarlauncher-game.log", "the last launch\n");
  auto launched = launch_profile(request([heard = heard_, cancel = cancel_](const std::string& text) {
                                   heard->add(text);
                                   if (text == "Profil ayarları yedeklendi.") cancel->store(true);
                                 }),
                                 LaunchLoaders{loaders_, loaders_});
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error().text(), "İşlem iptal edildi.");
  EXPECT_FALSE(reported("Minecraft başlatılıyor…"));
  EXPECT_FALSE(std::filesystem::exists(game_dir() / "arguments.txt"));
  EXPECT_EQ(read_file_text(game_dir() / "zenvarlauncher-game.log"), "the last launch\n");
}

// The game log is written only as a regular file of its own name: a link there (to a file of the
// player's elsewhere) or a FIFO stops the launch before the game starts, saying why, and what
// the name leads to is left as it was.
TEST_F(LaunchTest, AGameLogThatIsNoRegularFileStopsTheLaunchAndIsLeftAsItWas) {
  const std::filesystem::path log = game_dir() / "zenvarlauncher-game.log";
  const std::filesystem::path notes = dir_ / "notes.txt";
  std::optional<UniqueFd> reader;
  struct Case {
    std::string name;
    std::function<void()> make;
    std::string error;
  };
  const Case cases[] = {
      {"a link to a file outside", [&] { std::filesystem::create_symlink(notes, log); },
       "Oyun günlüğü bir bağlantı olduğu için yazılmadı: " + log.string()},
      {"a link to nothing", [&] { std::filesystem::create_symlink(dir_ / "gone.txt", log); },
       "Oyun günlüğü bir bağlantı olduğu için yazılmadı: " + log.string()},
      // With a reader, so that nothing waits on it.
      {"a FIFO",
       [&] {
         ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
         reader.emplace(::open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
       },
       "Oyun günlüğü normal bir dosya olmadığı için yazılmadı: " + log.string()},
  };
  testing::write_file(notes, "the player's notes\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directories(game_dir());
    std::filesystem::remove(log);
    c.make();
    auto launched = launch();
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().text(), c.error);
    EXPECT_FALSE(reported("Minecraft başlatılıyor…"));
    EXPECT_FALSE(std::filesystem::exists(game_dir() / "arguments.txt"));
    EXPECT_EQ(read_file_text(notes), "the player's notes\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "gone.txt"));
    reader.reset();
  }
  std::filesystem::remove(log);
  ASSERT_TRUE(launch());
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(log)));
}

constexpr std::string_view kRunning = "Minecraft çalışıyor · işlem ";

// A cancel while the game runs: the window's launch follows the game to its end all the same,
// since the game's run is its operation in progress; a launch that may leave the game (a
// command-line mode asked to end) stops following it at once and says that the game goes on.
TEST_F(LaunchTest, ACancelWhileTheGameRunsEndsTheLaunchOnlyWhenItMayLeaveTheGame) {
  for (const bool leaves : {false, true}) {
    SCOPED_TRACE(leaves);
    cancel_->store(false);
    auto heard = std::make_shared<Heard>();
    auto game = std::make_shared<std::atomic<pid_t>>(0);
    LaunchRequest cancelled_in_game = request([heard, game, cancel = cancel_](const std::string& text) {
      heard->add(text);
      if (text.starts_with(kRunning)) {
        game->store(std::stoi(text.substr(kRunning.size())));
        cancel->store(true);
      }
    });
    cancelled_in_game.cancel_leaves_game_running = leaves;
    auto launched = launch_profile(cancelled_in_game, LaunchLoaders{loaders_, loaders_});
    ASSERT_NE(game->load(), 0);
    if (leaves) {
      ASSERT_FALSE(launched);
      EXPECT_EQ(launched.error().text(), "İşlem iptal edildi.");
      EXPECT_TRUE(heard->has("ZenvarLauncher kapanıyor; Minecraft açık kalıyor · işlem " + std::to_string(game->load())));
      EXPECT_FALSE(heard->has("Oyun kapandı. Yeniden oynamaya hazır."));
    } else {
      ASSERT_TRUE(launched) << launched.error().text();
      EXPECT_TRUE(heard->has("Oyun kapandı. Yeniden oynamaya hazır."));
    }
    // The stand-in game ends on its own either way.
    EXPECT_TRUE(testing::stops_running(game->load()));
  }
}

TEST_F(LaunchTest, InstallOnlyNeedsNoAccountAndStartsNothing) {
  settings_.accounts.clear();
  settings_.selected_account.reset();
  ASSERT_TRUE(launch(true));
  EXPECT_TRUE(reported("Profil dosyaları indirildi ve doğrulandı."));
  EXPECT_FALSE(std::filesystem::exists(game_dir() / "arguments.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "minecraft/installations/1.20.1-vanilla-none.json"));
}

TEST_F(LaunchTest, RefusalsBeforeAnyRequest) {
  struct Case {
    std::function<void(State&)> change;
    const char* error;
  };
  const Case cases[] = {
      {[](State& s) { s.selected_profile.reset(); }, "Bir oyun profili seçin."},
      {[](State& s) { s.profiles[0].version = "1.20.2"; }, "Profil sürümü ile seçilen sürüm eşleşmiyor."},
      {[](State& s) { s.selected_account.reset(); }, "Bir hesap seçin."},
  };
  for (const Case& c : cases) {
    State original = settings_;
    c.change(settings_);
    EXPECT_EQ(launch().error().text(), c.error);
    settings_ = original;
  }
  cancel_->store(true);
  EXPECT_EQ(launch().error().text(), "İşlem iptal edildi.");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(LaunchTest, AProfileWhoseLoaderCannotBeInstalledStopsWithTheLoadersError) {
  // The mirror of this test serves no loader, and nothing is cached yet.
  settings_.profiles[0].loader = Loader::Fabric;
  settings_.profiles[0].loader_version = "0.15.11";
  auto launched = launch();
  ASSERT_FALSE(launched);
  EXPECT_TRUE(launched.error().text().starts_with("Fabric profili alınamadı ve önbellek yok: ")) << launched.error().text();
  EXPECT_TRUE(reported("Fabric hazırlanıyor…"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "minecraft/installations"));
}

// The game's output followers start before the game does: a system that refuses their threads
// fails the launch with its reason, and no game starts whose output nobody would read. Run in a
// child whose kernel refuses new threads from the moment the game is about to start; clone3 is
// refused as missing, so the C library falls back to clone, which still starts processes.
class LaunchWithoutThreadsTest : public LaunchTest {
 protected:
  // What went wrong with a launch whose threads the kernel refuses once the game is about to start.
  std::string broken_launch_without_threads() {
    const std::vector<testing::SyscallRefusal> no_threads{{SYS_clone3, ENOSYS, {}},
                                                          {SYS_clone, EAGAIN, std::pair{0U, CLONE_THREAD}}};
    auto launched = launch_profile(request([heard = heard_, &no_threads](const std::string& text) {
                                     heard->add(text);
                                     if (text == "Minecraft başlatılıyor…" && !testing::refuse_syscalls(no_threads)) {
                                       std::_Exit(2);
                                     }
                                   }),
                                   LaunchLoaders{loaders_, loaders_});
    std::string broken;
    if (launched) {
      broken += "the launch went on\n";
    } else if (!launched.error().text().starts_with(
                   "Minecraft başlatılamadı: Oyunun çıktısını izleyecek iş parçacığı başlatılamadı: ")) {
      broken += "failed with: " + launched.error().text() + "\n";
    }
    if (!news().empty()) broken += "the game was told running\n";
    if (std::filesystem::exists(game_dir() / "arguments.txt")) broken += "the game started\n";
    return broken;
  }
};

TEST_F(LaunchWithoutThreadsTest, AFollowerThatCannotStartFailsTheLaunchBeforeTheGameStarts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const std::string broken = broken_launch_without_threads();
        std::fputs(broken.c_str(), stderr);
        std::exit(broken.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zenvar

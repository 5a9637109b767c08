// The executable as a script runs it: a test mode against the loopback mirror of the services,
// on a data folder of its own, judged by its exit code and its two output streams.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/app.h"
#include "fake_services/fake_services.h"
#include "platform/process.h"
#include "support/fake_https_server.h"
#include "support/process_watch.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

constexpr auto kRunLimit = std::chrono::minutes(5);

class EntryProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    work_ = new testing::TempDir();
    auto started = testing::FakeServices::start(work_->path() / "mirror");
    if (started) {
      services_ = new testing::FakeServices(std::move(*started));
    } else {
      start_error_ = new std::string(started.error().text());
    }
  }
  static void TearDownTestSuite() {
    delete services_;
    delete start_error_;
    delete work_;
    services_ = nullptr;
    start_error_ = nullptr;
    work_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(services_, nullptr) << "the service mirror could not start: " << *start_error_;
  }

  testing::FakeServices& services() { return *services_; }
  fs::path data_dir() const { return data_.path() / "data"; }

  platform::CapturedRun run(std::vector<std::string> arguments,
                            std::vector<std::pair<std::string, std::string>> environment = {}) {
    return run_against(*services_, std::move(arguments), std::move(environment));
  }

  platform::ChildCommand launcher(const testing::FakeServices& mirror, std::vector<std::string> arguments) {
    return launcher_at(mirror.connect_to(), mirror.ca_file(), std::move(arguments));
  }

  // The launcher pointed at a server by its CONNECT_TO entries (comma-separated) and CA file.
  platform::ChildCommand launcher_at(const std::string& connect_to, const fs::path& ca_file,
                                     std::vector<std::string> arguments) {
    return platform::ChildCommand{.program = ZENVAR_LAUNCHER_EXECUTABLE,
                                  .arguments = std::move(arguments),
                                  .extra_environment = {{"ZENVARLAUNCHER_DATA_DIR", data_dir().string()},
                                                        {"ZENVARLAUNCHER_TEST_CONNECT_TO", connect_to},
                                                        {"ZENVARLAUNCHER_TEST_CA_FILE", ca_file.string()},
                                                        // No desktop: a run that gets as far as the window stops there.
                                                        {"GDK_BACKEND", "x11"},
                                                        {"DISPLAY", ""}}};
  }

  platform::CapturedRun run_against(const testing::FakeServices& mirror, std::vector<std::string> arguments,
                                    std::vector<std::pair<std::string, std::string>> environment = {}) {
    platform::ChildCommand command = launcher(mirror, std::move(arguments));
    for (auto& variable : environment) command.extra_environment.push_back(std::move(variable));
    return run_command(command);
  }

  // The launcher started in another working folder, on a data folder named as given.
  platform::CapturedRun run_in(const fs::path& working_folder, const std::string& data_folder,
                               std::vector<std::string> arguments) {
    platform::ChildCommand command = launcher(*services_, std::move(arguments));
    command.working_folder = working_folder;
    for (auto& [name, value] : command.extra_environment) {
      if (name == "ZENVARLAUNCHER_DATA_DIR") value = data_folder;
    }
    return run_command(command);
  }

  platform::CapturedRun run_command(const platform::ChildCommand& command) {
    auto ran = platform::run_captured(command, kRunLimit);
    if (!ran) ADD_FAILURE() << "the launcher could not run: " << ran.error().text();
    if (ran && !*ran) ADD_FAILURE() << "the launcher was still running after the time limit";
    return ran && *ran ? std::move(**ran) : platform::CapturedRun{.exit = {.signalled = true}};
  }

 private:
  static inline testing::TempDir* work_ = nullptr;
  static inline testing::FakeServices* services_ = nullptr;
  static inline std::string* start_error_ = nullptr;
  testing::TempDir data_;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

bool has_line_starting(const std::string& text, std::string_view prefix) {
  for (const std::string& line : lines_of(text)) {
    if (line.starts_with(prefix)) return true;
  }
  return false;
}

// Every library a process loaded, as the dynamic loader reports it (in a file per process), also
// those opened while it ran.
std::string loaded_libraries(const fs::path& folder) {
  std::string reports;
  for (const auto& entry : fs::directory_iterator(folder)) reports += testing::read_file_text(entry.path());
  return reports;
}

TEST_F(EntryProcess, SmokeLaunchInstallsAndPlaysTheVersionThenReusesEverything) {
  // The command-line modes never load the window's half of the program.
  testing::TempDir loader_reports;
  const platform::CapturedRun first =
      run({"--smoke-launch", services().version_id()},
          {{"LD_DEBUG", "files"}, {"LD_DEBUG_OUTPUT", (loader_reports / "loaded").string()}});
  ASSERT_EQ(first.exit, (platform::ExitStatus{.value = 0})) << first.standard_error;
  EXPECT_EQ(first.standard_error, "");
  const std::string loaded = loaded_libraries(loader_reports.path());
  EXPECT_NE(loaded.find("libcurl"), std::string::npos);  // the reports are there to be read
  for (const char* window_library : {"libgtk-3", "libwebkit2gtk", "-window.so"}) {
    EXPECT_EQ(loaded.find(window_library), std::string::npos) << window_library;
  }
  EXPECT_TRUE(has_line_starting(first.standard_output, "Minecraft çalışıyor · işlem ")) << first.standard_output;
  EXPECT_EQ(lines_of(first.standard_output).back(), "Oyun kapandı. Yeniden oynamaya hazır.");
  EXPECT_TRUE(fs::exists(data_dir() / "minecraft" / "versions" / services().version_id()));
  // Nothing of the test state is saved.
  EXPECT_FALSE(fs::exists(data_dir() / "settings.json"));

  const std::size_t downloads = services().downloads();
  const platform::CapturedRun second = run({"--smoke-launch", services().version_id()});
  ASSERT_EQ(second.exit, (platform::ExitStatus{.value = 0})) << second.standard_error;
  EXPECT_EQ(lines_of(second.standard_output).back(), "Oyun kapandı. Yeniden oynamaya hazır.");
  EXPECT_EQ(services().downloads(), downloads);
}

TEST_F(EntryProcess, InstallJavaInstallsOnceThenFindsItInstalled) {
  const platform::CapturedRun first = run({"--install-java", "+17"});
  ASSERT_EQ(first.exit, (platform::ExitStatus{.value = 0})) << first.standard_error;
  const std::vector<std::string> lines = lines_of(first.standard_output);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "Java 17, Eclipse Temurin resmî kaynağından indiriliyor…");
  const std::string ready = lines.back();
  ASSERT_TRUE(ready.starts_with("Java hazır: ")) << ready;
  const fs::path java = ready.substr(std::string_view("Java hazır: ").size());
  EXPECT_EQ(java.filename(), "java");
  EXPECT_TRUE(fs::is_regular_file(java));
  EXPECT_TRUE(java.string().starts_with((data_dir() / "runtimes" / "17").string())) << java;

  const std::size_t downloads = services().downloads();
  const platform::CapturedRun second = run({"--install-java", "17"});
  ASSERT_EQ(second.exit, (platform::ExitStatus{.value = 0})) << second.standard_error;
  EXPECT_EQ(second.standard_output, "Java 17 zaten ZenvarLauncher içinde kurulu.\n" + ready + "\n");
  EXPECT_EQ(services().downloads(), downloads);
}

// The lock is taken before anything is fetched: with the folder held, every mode gives the
// lock message and asks the services nothing, even for a version the list does not have.
TEST_F(EntryProcess, HeldLockStopsEveryModeBeforeAnyRequest) {
  auto held = lock_instance(data_dir());
  ASSERT_TRUE(held) << held.error().text;
  const std::size_t requests = services().requests_served();
  const std::vector<std::vector<std::string>> modes = {
      {"--smoke-launch", services().version_id()},
      {"--smoke-launch", "0.0.0"},
      {"--install-java", "17"},
      {"--smoke-install", services().version_id(), "fabric"},
  };
  for (const auto& arguments : modes) {
    SCOPED_TRACE(arguments.front() + " " + arguments[1]);
    const platform::CapturedRun ran = run(arguments);
    EXPECT_EQ(ran.exit, (platform::ExitStatus{.value = 1}));
    EXPECT_EQ(ran.standard_error, std::string(kInstanceLockedText) + "\n");
    EXPECT_EQ(ran.standard_output, "");
  }
  EXPECT_EQ(services().requests_served(), requests);
  EXPECT_FALSE(fs::exists(data_dir() / "minecraft"));
  EXPECT_FALSE(fs::exists(data_dir() / "runtimes"));
}

// A file system that refuses the lock call itself (NFS without its lock service answers ENOLCK, a
// failing disk EIO) is not another launcher: every mode says which folder cannot be locked, why
// and what to do, asks the services nothing and writes nothing but the lock file it tried.
TEST_F(EntryProcess, ALockTheFileSystemRefusesStopsEveryModeWithItsOwnText) {
  const std::string id = services().version_id();
  const std::vector<std::vector<std::string>> modes = {
      {"--smoke-launch", id},
      {"--smoke-launch", id, "--fabric"},
      {"--smoke-install", id, "fabric"},
      {"--smoke-loader", id, "forge"},
      {"--smoke-zclient"},
      {"--install-java", "17"},
  };
  const std::pair<std::string, int> refusals[] = {{"ENOLCK", ENOLCK}, {"EIO", EIO}};
  const std::size_t requests = services().requests_served();
  for (const auto& [name, error] : refusals) {
    const std::string expected =
        no_file_locks_text(data_dir(), std::error_code(error, std::system_category())) + "\n";
    for (const auto& arguments : modes) {
      SCOPED_TRACE(name + " " + arguments.front());
      platform::ChildCommand command = launcher(services(), arguments);
      command.arguments.insert(command.arguments.begin(), {"flock=" + name, command.program.string()});
      command.program = ZENVAR_REFUSED_CALLS_EXEC;
      const platform::CapturedRun ran = run_command(command);
      EXPECT_EQ(ran.exit, (platform::ExitStatus{.value = 1}));
      EXPECT_EQ(ran.standard_error, expected);
      EXPECT_EQ(ran.standard_output, "");
    }
  }
  EXPECT_EQ(services().requests_served(), requests);
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(data_dir())) entries.push_back(entry.path().filename());
  EXPECT_EQ(entries, std::vector<std::string>{"launcher.lock"});
  EXPECT_EQ(fs::file_size(data_dir() / "launcher.lock"), 0u);
}

// Past the lock, a mode looks its version up in the official list first, then a loader mode
// checks the loader version against the loader's own list; each stops with that step's message.
TEST_F(EntryProcess, ModesFailAfterTheLockWithTheirOwnMessage) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::string id = services().version_id();
  const Case cases[] = {
      {{"--smoke-launch", "0.0.0"}, "Sürüm bulunamadı"},
      {{"--smoke-loader", "0.0.0", "forge"}, "Sürüm bulunamadı"},
      {{"--smoke-zclient"}, "Sürüm bulunamadı"},  // the client mod's edition is not in this list
      {{"--smoke-launch", id, "--fabric", "0.1.0"}, "Fabric loader bu Minecraft sürümüyle uyumlu değil."},
      {{"--smoke-install", id, "quilt", "0.1.0"}, "Quilt loader bu Minecraft sürümüyle uyumlu değil."},
      {{"--smoke-loader", id, "neoforge", "20.1.1"}, "NeoForge sürümü bu Minecraft sürümüyle uyumlu değil."},
      {{"--smoke-install", id, "optifine", "HD_U+A1"}, "OptiFine sürümü bu Minecraft sürümüyle uyumlu değil."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    const platform::CapturedRun ran = run(c.arguments);
    EXPECT_EQ(ran.exit, (platform::ExitStatus{.value = 1}));
    EXPECT_EQ(ran.standard_error, c.error + "\n");
    // The lock was taken and the list read before the failure; nothing was installed.
    EXPECT_TRUE(fs::exists(data_dir() / "launcher.lock"));
    EXPECT_TRUE(fs::exists(data_dir() / "version-manifest.json"));
    EXPECT_FALSE(fs::exists(data_dir() / "minecraft" / "versions"));
  }
  // Each run let the lock go at its end.
  EXPECT_TRUE(lock_instance(data_dir()));
}

// The game log and recorded arguments of the one profile a mode played.
std::string played_game_log(const fs::path& data_dir) {
  for (const auto& entry : fs::directory_iterator(data_dir / "instances")) {
    const fs::path log = entry.path() / "zenvarlauncher-game.log";
    if (fs::exists(log)) return testing::read_file_text(log);
  }
  return {};
}

TEST_F(EntryProcess, LoaderModesInstallTheLoaderAndPlayThroughIt) {
  const std::string id = services().version_id();
  const platform::CapturedRun fabric = run({"--smoke-launch", id, "--fabric"});
  ASSERT_EQ(fabric.exit, (platform::ExitStatus{.value = 0})) << fabric.standard_error;
  EXPECT_TRUE(has_line_starting(fabric.standard_output, "Fabric hazırlanıyor…")) << fabric.standard_output;
  EXPECT_EQ(lines_of(fabric.standard_output).back(), "Oyun kapandı. Yeniden oynamaya hazır.");
  EXPECT_NE(played_game_log(data_dir()).find("Loader entry: net.fabricmc.loader.impl.launch.knot.KnotClient"),
            std::string::npos);
  fs::remove_all(data_dir() / "instances");

  // Installing only: the loader line first, the game never started.
  const platform::CapturedRun forge = run({"--smoke-install", id, "forge"});
  ASSERT_EQ(forge.exit, (platform::ExitStatus{.value = 0})) << forge.standard_error;
  const std::vector<std::string> lines = lines_of(forge.standard_output);
  EXPECT_EQ(lines.front(), "Forge 54.1.0");
  EXPECT_TRUE(has_line_starting(forge.standard_output, "Forge hazırlanıyor: adım 2 / 2"));
  EXPECT_EQ(lines.back(), "Profil dosyaları indirildi ve doğrulandı.");
  EXPECT_EQ(played_game_log(data_dir()), "");

  // Playing it installs nothing again: no processor runs.
  const platform::CapturedRun played = run({"--smoke-loader", id, "forge", "54.1.0"});
  ASSERT_EQ(played.exit, (platform::ExitStatus{.value = 0})) << played.standard_error;
  EXPECT_FALSE(has_line_starting(played.standard_output, "Forge hazırlanıyor: adım"));
  EXPECT_NE(played_game_log(data_dir()).find("Patched library: Forge 54.1.0"), std::string::npos);
  fs::remove_all(data_dir() / "instances");

  const platform::CapturedRun optifine = run({"--smoke-loader", id, "optifine"});
  ASSERT_EQ(optifine.exit, (platform::ExitStatus{.value = 0})) << optifine.standard_error;
  EXPECT_EQ(lines_of(optifine.standard_output).front(), "OptiFine HD_U+J3");
  EXPECT_NE(played_game_log(data_dir()).find("Loader entry: net.minecraft.launchwrapper.Launch"), std::string::npos);
}

std::vector<std::string> staging_folders(const fs::path& folder) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    if (entry.path().filename().string().starts_with(".install-")) found.push_back(entry.path().filename());
  }
  return found;
}

// A launcher ended while one of a loader's installer processors runs. Killed (SIGKILL), it takes
// the processor along, and the next run installs over what it left, staging folder included.
// Asked to end (SIGTERM, SIGINT), it cancels: the processor is ended, the staging folder removed,
// and the mode fails with the cancel text.
TEST_F(EntryProcess, ALauncherEndedDuringAnInstallerProcessorTakesItAlong) {
  const std::string id = services().version_id();
  const fs::path hold = data_dir().parent_path() / "processor.pid";
  const fs::path forge_folder = data_dir() / "minecraft" / "forge";
  for (const int signal : {SIGKILL, SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // Nothing of an earlier install to reuse: the processors run again.
    fs::remove_all(forge_folder);
    fs::remove_all(data_dir() / "minecraft" / "libraries");
    fs::remove(hold);

    platform::ChildCommand command = launcher(services(), {"--smoke-install", id, "forge"});
    command.extra_environment.emplace_back("ZENVAR_FAKE_PROCESSOR_HOLD", hold.string());
    auto started = platform::ChildProcess::start(command);
    ASSERT_TRUE(started) << started.error().text();
    auto output = std::async(std::launch::async, [&] { return started->standard_output().read_all(); });
    auto errors = std::async(std::launch::async, [&] { return started->standard_error().read_all(); });
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (!fs::exists(hold) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(hold)) << "no processor started";
    const pid_t processor = std::stoi(testing::read_file_text(hold));
    EXPECT_TRUE(testing::process_runs(processor));
    EXPECT_EQ(staging_folders(forge_folder).size(), 1u);

    ASSERT_EQ(::kill(static_cast<pid_t>(started->id()), signal), 0);
    auto ended = started->wait();
    const std::string written = errors.get().value_or("");
    static_cast<void>(output.get());
    ASSERT_TRUE(ended) << ended.error().text();
    EXPECT_TRUE(testing::stops_running(processor));
    if (signal == SIGKILL) {
      EXPECT_EQ(*ended, (platform::ExitStatus{.signalled = true, .value = SIGKILL}));
    } else {
      EXPECT_EQ(*ended, (platform::ExitStatus{.value = 1}));
      EXPECT_EQ(written, "İşlem iptal edildi.\n");
      EXPECT_EQ(staging_folders(forge_folder), std::vector<std::string>{});
    }

    const platform::CapturedRun next = run({"--smoke-install", id, "forge"});
    ASSERT_EQ(next.exit, (platform::ExitStatus{.value = 0})) << next.standard_error;
    EXPECT_TRUE(has_line_starting(next.standard_output, "Forge hazırlanıyor: adım 2 / 2")) << next.standard_output;
    EXPECT_EQ(staging_folders(forge_folder), std::vector<std::string>{});
  }
}

// Asked to end (SIGTERM, SIGINT) while it waits for a service that never answers, a mode stops
// that request within a second or so and ends as cancelled, instead of waiting out the request's
// own limit: the version list, whose request no cancel flag of the mode reaches, and the Java
// service's answer.
TEST_F(EntryProcess, AnEndRequestStopsTheRequestAModeWaitsFor) {
  testing::FakeHttpsServer silent;
  const testing::Answer never = {.body = "[]", .delay = std::chrono::minutes(10)};
  silent.on("piston-meta.mojang.com", "/mc/game/version_manifest_v2.json", never);
  silent.on("api.adoptium.net", "/v3/assets/latest/17/hotspot", never);
  std::string connect_to;
  for (const std::string& entry : silent.connect_to()) connect_to += (connect_to.empty() ? "" : ",") + entry;
  const std::vector<std::vector<std::string>> modes = {{"--smoke-launch", services().version_id()},
                                                      {"--install-java", "17"}};
  for (const auto& arguments : modes) {
    for (const int signal : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(arguments.front() + " " + std::to_string(signal));
      const std::size_t before = silent.requests().size();
      auto started = platform::ChildProcess::start(launcher_at(connect_to, silent.ca_file(), arguments));
      ASSERT_TRUE(started) << started.error().text();
      auto output = std::async(std::launch::async, [&] { return started->standard_output().read_all(); });
      auto errors = std::async(std::launch::async, [&] { return started->standard_error().read_all(); });
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (silent.requests().size() == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ASSERT_GT(silent.requests().size(), before) << "the mode asked for nothing";
      // The request is in flight: the server holds it.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));

      const auto asked = std::chrono::steady_clock::now();
      ASSERT_EQ(::kill(static_cast<pid_t>(started->id()), signal), 0);
      auto ended = started->wait();
      const auto took = std::chrono::steady_clock::now() - asked;
      static_cast<void>(output.get());
      ASSERT_TRUE(ended) << ended.error().text();
      EXPECT_EQ(*ended, (platform::ExitStatus{.value = 1}));
      EXPECT_EQ(errors.get().value_or(""), "İşlem iptal edildi.\n");
      EXPECT_LT(took, std::chrono::seconds(5));
    }
  }
}

// The client mod's mode plays its edition's release on Fabric, with the client mod's jar in the
// client mod's own game folder and the game run from there.
TEST_F(EntryProcess, TheClientModModeInstallsTheClientModAndPlaysIt) {
  testing::TempDir work;
  auto mirror = testing::FakeServices::start(work.path(), {.version_id = "26.3", .fabric_loader = "0.20.1"});
  ASSERT_TRUE(mirror) << mirror.error().text();
  const platform::CapturedRun ran = run_against(*mirror, {"--smoke-zclient"});
  ASSERT_EQ(ran.exit, (platform::ExitStatus{.value = 0})) << ran.standard_error;
  EXPECT_TRUE(has_line_starting(ran.standard_output, "Fabric hazırlanıyor…")) << ran.standard_output;
  EXPECT_EQ(lines_of(ran.standard_output).back(), "Oyun kapandı. Yeniden oynamaya hazır.");
  const fs::path game = data_dir() / "zclient" / "game";
  EXPECT_TRUE(fs::exists(game / "mods" / "ZClient.jar"));
  EXPECT_NE(testing::read_file_text(game / "zenvarlauncher-game.log").find("Loader entry: net.fabricmc.loader.impl.launch.knot.KnotClient"),
            std::string::npos);
}

// A script may name the data folder by a relative path: it is taken from the working folder the
// launcher starts in, so the game, which runs in its own instance folder, still finds its class
// path. An empty one is refused with the variable's name before anything is read or written.
TEST_F(EntryProcess, ARelativeDataFolderPlaysAndAnEmptyOneIsRefused) {
  const testing::TempDir working;
  const platform::CapturedRun played = run_in(working.path(), "rel/data", {"--smoke-launch", services().version_id()});
  ASSERT_EQ(played.exit, (platform::ExitStatus{.value = 0})) << played.standard_error;
  EXPECT_EQ(lines_of(played.standard_output).back(), "Oyun kapandı. Yeniden oynamaya hazır.");
  const fs::path data_folder = working / "rel" / "data";
  EXPECT_TRUE(fs::exists(data_folder / "minecraft" / "versions" / services().version_id()));
  EXPECT_NE(played_game_log(data_folder), "");

  const testing::TempDir empty_working;
  const std::size_t requests = services().requests_served();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--install-java", "17"}, std::vector<std::string>{}}) {
    const platform::CapturedRun refused = run_in(empty_working.path(), "", arguments);
    EXPECT_EQ(refused.exit, (platform::ExitStatus{.value = 1}));
    EXPECT_EQ(refused.standard_error,
              "ZENVARLAUNCHER_DATA_DIR ortam değişkeni boş; veri klasörünün yolunu verin ya da değişkeni kaldırın.\n");
    EXPECT_EQ(refused.standard_output, "");
  }
  EXPECT_TRUE(fs::is_empty(empty_working.path()));
  EXPECT_EQ(services().requests_served(), requests);
}

// Without arguments the launcher opens its window: without a desktop it cannot, and says so
// before it has touched the data folder. Bad arguments never get that far.
TEST_F(EntryProcess, ArgumentsOrTheWindow) {
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string error;
  };
  const Case cases[] = {
      {{}, 101, "ZenvarLauncher başlatılamadı: Masaüstü ekranına bağlanılamadı"},
      {{"--Smoke-Launch", "1.21.4"}, 1, "Bilinmeyen komut satırı seçeneği."},
      {{"--install-java", "x"}, 1, "Java sürümü geçersiz: invalid digit found in string"},
      // --automation means something to the test-hooks build only as its first argument.
      {{"--install-java", "17", "--automation"}, 1, "Java sürümünü belirtin."},
      {{"--smoke-zclient", "--automation"}, 1, "Bilinmeyen komut satırı seçeneği."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const platform::CapturedRun ran = run(c.arguments);
    EXPECT_EQ(ran.exit, (platform::ExitStatus{.value = c.exit_code}));
    EXPECT_EQ(ran.standard_error, c.error + "\n");
    EXPECT_EQ(ran.standard_output, "");
  }
  EXPECT_FALSE(fs::exists(data_dir()));
}

}  // namespace
}  // namespace zenvar

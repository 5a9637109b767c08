// The executable as a script runs it: a test mode against the loopback mirror of the services,
// on a data folder of its own, judged by its exit code and its two output streams.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/app.h"
#include "foundation/digest.h"
#include "texts/native_texts.h"
#include "texts/text_catalogs.h"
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
                                                        {"DISPLAY", ""},
                                                        // Its texts in Turkish, their source, unless a test asks for
                                                        // another language (in_language).
                                                        {"LC_ALL", "tr_TR.UTF-8"},
                                                        {"LC_MESSAGES", ""},
                                                        {"LANG", ""}}};
  }

  platform::CapturedRun run_against(const testing::FakeServices& mirror, std::vector<std::string> arguments,
                                    std::vector<std::pair<std::string, std::string>> environment = {}) {
    platform::ChildCommand command = launcher(mirror, std::move(arguments));
    for (auto& [name, value] : environment) {
      const auto set = std::ranges::find(command.extra_environment, name, &std::pair<std::string, std::string>::first);
      if (set != command.extra_environment.end()) {
        set->second = std::move(value);
      } else {
        command.extra_environment.emplace_back(std::move(name), std::move(value));
      }
    }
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

// The locale variables of a run whose texts are in the language the first set one names (an
// empty one counts as not set).
std::vector<std::pair<std::string, std::string>> in_language(std::string lc_all, std::string lc_messages = "",
                                                             std::string lang = "") {
  return {{"LC_ALL", std::move(lc_all)}, {"LC_MESSAGES", std::move(lc_messages)}, {"LANG", std::move(lang)}};
}

NativeTexts texts_in(const std::string& language) {
  auto table = read_native_text_table(embedded_native_texts(), language);
  if (!table) ADD_FAILURE() << "no catalog for " << language;
  return table ? NativeTexts(std::move(*table)) : NativeTexts();
}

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

// No Turkish text of the launcher is left in a run's output: no line, and no part of a line
// after ": ", is a text the catalogs translate, and no line holds a letter only Turkish uses.
void expect_no_turkish(const std::string& output) {
  static const NativeTexts texts = texts_in("en");
  for (const std::string& line : lines_of(output)) {
    // Each part, and each part with the rest of the line after it.
    for (std::size_t at = 0;;) {
      const std::size_t end = line.find(": ", at);
      EXPECT_FALSE(texts.knows(line.substr(at, end - at))) << line;
      EXPECT_FALSE(texts.knows(line.substr(at))) << line;
      if (end == std::string::npos) break;
      at = end + 2;
    }
    for (const char* letter : {"ğ", "ı", "ş", "İ", "Ğ", "Ş"}) EXPECT_EQ(line.find(letter), std::string::npos) << line;
  }
}

// A run's standard error is the one line of its failure. The window's start is let the lines that
// GTK writes first on a system that lacks the locale the run names (this machine may have none
// but C).
void expect_error(const platform::CapturedRun& ran, const std::vector<std::string>& arguments,
                  const std::string& error) {
  if (arguments.empty()) {
    EXPECT_TRUE(ran.standard_error.ends_with("\n" + error + "\n") || ran.standard_error == error + "\n")
        << ran.standard_error;
  } else {
    EXPECT_EQ(ran.standard_error, error + "\n");
  }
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

// A version list left empty or cut off (a full disk, a crash) while its validators stay is no
// base for "not modified", which the mirror answers to the stored ETag: the next run fetches
// the list whole, puts it in place and plays the installed version.
TEST_F(EntryProcess, AnEmptyOrCutOffVersionListIsFetchedWholeAndTheRunPlays) {
  const platform::CapturedRun first = run({"--smoke-launch", services().version_id()});
  ASSERT_EQ(first.exit, (platform::ExitStatus{.value = 0})) << first.standard_error;
  const fs::path list = data_dir() / "version-manifest.json";
  const std::string whole = testing::read_file_text(list);
  ASSERT_TRUE(fs::exists(data_dir() / "version-manifest-http.json"));
  for (const std::string& damaged : {std::string(), whole.substr(0, whole.size() / 2)}) {
    SCOPED_TRACE(damaged.size());
    testing::write_file(list, damaged);
    const platform::CapturedRun ran = run({"--smoke-launch", services().version_id()});
    ASSERT_EQ(ran.exit, (platform::ExitStatus{.value = 0})) << ran.standard_error;
    EXPECT_EQ(lines_of(ran.standard_output).back(), "Oyun kapandı. Yeniden oynamaya hazır.");
    EXPECT_EQ(testing::read_file_text(list), whole);
  }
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
  EXPECT_EQ(testing::folder_names(data_dir()), std::vector<std::string>{"launcher.lock"});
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

// Asked to end (SIGTERM, SIGINT) while it waits for a service's answer, a mode stops that request
// and ends as cancelled, instead of waiting for the answer or the request's own limit: the version
// list, whose request no cancel flag of the mode reaches, and the Java service's answer. The
// service holds its answer until the launcher has taken the request to end (it then catches
// neither signal any more, as a second one ends it) and gives it then: a request still waiting
// would take it, and the mode would write the version list or ask for the Java archive.
TEST_F(EntryProcess, AnEndRequestStopsTheRequestAModeWaitsFor) {
  struct Held {
    const char* host;
    const char* path;
    std::vector<std::string> arguments;
    std::string answer;
  };
  const Held modes[] = {
      {"piston-meta.mojang.com", "/mc/game/version_manifest_v2.json",
       {"--smoke-launch", services().version_id()},
       R"({"versions":[{"id":")" + services().version_id() +
           R"(","type":"release","url":"https://piston-meta.mojang.com/v1/packages/a1/version.json",)"
           R"("sha1":"a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1"}]})"},
      {"api.adoptium.net", "/v3/assets/latest/17/hotspot", {"--install-java", "17"},
       R"([{"binary":{"package":{"checksum":")" + std::string(64, 'a') +
           R"(","link":"https://github.com/adoptium/temurin17-binaries/releases/download/a/java.tar.gz","size":4}}}])"},
  };
  testing::FakeHttpsServer service;
  std::string connect_to;
  for (const std::string& entry : service.connect_to()) connect_to += (connect_to.empty() ? "" : ",") + entry;
  for (const Held& mode : modes) {
    for (const int signal : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(mode.arguments.front() + " " + std::to_string(signal));
      const std::size_t before = service.requests().size();
      std::promise<void> release;
      auto arrived = std::make_shared<std::promise<void>>();
      auto asked = arrived->get_future();
      service.on(mode.host, mode.path,
                 [arrived, first = std::make_shared<std::atomic<bool>>(true), released = release.get_future().share(),
                  answer = mode.answer](const testing::RecordedRequest&) {
                   if (first->exchange(false)) arrived->set_value();
                   released.wait();
                   return testing::Answer{.headers = {{"Content-Type", "application/json"}}, .body = answer};
                 });
      auto started = platform::ChildProcess::start(launcher_at(connect_to, service.ca_file(), mode.arguments));
      ASSERT_TRUE(started) << started.error().text();
      auto output = std::async(std::launch::async, [&] { return started->standard_output().read_all(); });
      auto errors = std::async(std::launch::async, [&] { return started->standard_error().read_all(); });
      // However the round ends, the held answer goes before the readers of the output are waited for.
      struct LetGo {
        std::promise<void>& release;
        bool done = false;
        void operator()() {
          if (!std::exchange(done, true)) release.set_value();
        }
        ~LetGo() { (*this)(); }
      } let_go{release};
      ASSERT_EQ(asked.wait_for(kRunLimit), std::future_status::ready) << "the mode asked for nothing";

      const auto pid = static_cast<pid_t>(started->id());
      ASSERT_EQ(::kill(pid, signal), 0);
      const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
      while ((testing::catches_signal(pid, SIGTERM) || testing::catches_signal(pid, SIGINT)) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      let_go();
      auto ended = started->wait();
      static_cast<void>(output.get());
      ASSERT_TRUE(ended) << ended.error().text();
      EXPECT_EQ(*ended, (platform::ExitStatus{.value = 1}));
      EXPECT_EQ(errors.get().value_or(""), "İşlem iptal edildi.\n");
      EXPECT_EQ(service.requests().size(), before + 1) << "the mode asked on after it was told to end";
      EXPECT_FALSE(fs::exists(data_dir() / "version-manifest.json"));
    }
  }
}

// A launcher started in the background, both output streams read as it writes them.
struct Running {
  platform::ChildProcess process;
  std::future<Result<std::string>> output;
  std::future<Result<std::string>> errors;

  static std::optional<Running> start(const platform::ChildCommand& command) {
    auto started = platform::ChildProcess::start(command);
    if (!started) {
      ADD_FAILURE() << "the launcher could not start: " << started.error().text();
      return std::nullopt;
    }
    auto read = [](platform::PipeReader pipe) {
      return std::async(std::launch::async, [pipe = std::move(pipe)]() mutable { return pipe.read_all(); });
    };
    auto output = read(std::move(started->standard_output()));
    auto errors = read(std::move(started->standard_error()));
    return Running{std::move(*started), std::move(output), std::move(errors)};
  }

  pid_t id() const { return static_cast<pid_t>(process.id()); }

  // Its end, its output and its errors; a launcher still running after the run limit is killed
  // and ends the test.
  struct Ended {
    platform::ExitStatus exit;
    std::string output;
    std::string errors;
  };
  std::optional<Ended> end() {
    auto ended = process.wait_for(std::chrono::duration_cast<std::chrono::milliseconds>(kRunLimit));
    if (!ended || !*ended) {
      static_cast<void>(process.kill());
      static_cast<void>(process.wait());
      ADD_FAILURE() << "the launcher did not end";
      return std::nullopt;
    }
    return Ended{**ended, output.get().value_or(""), errors.get().value_or("")};
  }
};

// Waits, up to the run limit, for a file that another process writes.
bool appears(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<std::string> java_staging_folders(const fs::path& runtimes) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(runtimes, ignored)) {
    if (entry.path().filename().string().starts_with(".staging-")) found.push_back(entry.path().filename());
  }
  return found;
}

// Asked to end (SIGTERM, SIGINT) while it unpacks a Java runtime, the launcher stops the
// unpacking there: it is held after its first piece until the request, so the request lands in
// the middle of it. The mode ends as cancelled with the staging folder removed and the verified
// archive kept, the unpacked Java never ran, and the next run installs into a clean folder.
TEST_F(EntryProcess, AnEndRequestDuringTheJavaUnpackingStopsItAndTheNextRunInstallsClean) {
  const fs::path runtimes = data_dir() / "runtimes";
  const fs::path hold = data_dir().parent_path() / "unpack.held";
  const fs::path java_runs = data_dir().parent_path() / "java-runs";
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    fs::remove_all(runtimes / "17");
    fs::remove(hold);
    fs::remove(java_runs);

    platform::ChildCommand command = launcher(services(), {"--install-java", "17"});
    command.extra_environment.emplace_back("ZENVARLAUNCHER_TEST_UNPACK_HOLD", hold.string());
    command.extra_environment.emplace_back("ZENVAR_FAKE_JAVA_RUNS", java_runs.string());
    auto running = Running::start(command);
    ASSERT_TRUE(running);
    ASSERT_TRUE(appears(hold)) << "the unpacking never started";
    EXPECT_EQ(java_staging_folders(runtimes).size(), 1u);

    ASSERT_EQ(::kill(running->id(), signal), 0);
    const auto ended = running->end();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exit, (platform::ExitStatus{.value = 1}));
    EXPECT_EQ(ended->errors, "İşlem iptal edildi.\n");
    EXPECT_EQ(lines_of(ended->output).back(), "Java arşivi doğrulandı; kurulum hazırlanıyor…");
    EXPECT_EQ(java_staging_folders(runtimes), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(runtimes / "java-17.tar.gz"));
    EXPECT_FALSE(fs::exists(runtimes / "17"));
    EXPECT_FALSE(fs::exists(java_runs));

    const platform::CapturedRun next = run({"--install-java", "17"}, {{"ZENVAR_FAKE_JAVA_RUNS", java_runs.string()}});
    ASSERT_EQ(next.exit, (platform::ExitStatus{.value = 0})) << next.standard_error;
    EXPECT_TRUE(lines_of(next.standard_output).back().starts_with("Java hazır: ")) << next.standard_output;
    EXPECT_EQ(java_staging_folders(runtimes), std::vector<std::string>{});
    EXPECT_EQ(std::distance(fs::directory_iterator(runtimes / "17"), fs::directory_iterator()), 1);
    EXPECT_EQ(testing::read_file_text(java_runs), "-version\n");
  }
}

// The last tick the held stand-in game has written, or -1.
int last_tick(const fs::path& hold) {
  const fs::path ticks = hold.string() + ".ticks";
  return fs::exists(ticks) ? std::stoi(testing::read_file_text(ticks)) : -1;
}

// Asked to end while the game runs, the launcher stops following it and ends, as cancelled, and
// the game plays on, as when the window closes: asked by SIGTERM, or by a terminal's Ctrl+C,
// which sends SIGINT to the launcher's whole process group. Its last line names the game, which
// goes on writing to its output with no one reading it, and the data folder is free again.
TEST_F(EntryProcess, AnEndRequestWhileTheGameRunsEndsTheLauncherAndLeavesTheGameRunning) {
  const fs::path hold = data_dir().parent_path() / "game.pid";
  const fs::path new_session = "/usr/bin/setsid";
  struct Case {
    std::string name;
    int signal;
    bool to_the_group;
  };
  const Case cases[] = {{"SIGTERM to the launcher", SIGTERM, false},
                        {"Ctrl+C in the launcher's terminal", SIGINT, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.to_the_group && !fs::exists(new_session)) {
      ADD_FAILURE() << new_session << " is missing: the launcher cannot get a process group of its own";
      continue;
    }
    fs::remove(hold);
    fs::remove(hold.string() + ".ticks");

    platform::ChildCommand command = launcher(services(), {"--smoke-launch", services().version_id()});
    command.extra_environment.emplace_back("ZENVAR_FAKE_GAME_HOLD", hold.string());
    if (c.to_the_group) {
      // A process group led by the launcher, as a shell gives the command it runs.
      command.arguments.insert(command.arguments.begin(), command.program.string());
      command.program = new_session;
    }
    auto running = Running::start(command);
    ASSERT_TRUE(running);
    ASSERT_TRUE(appears(hold)) << "the game never started";
    const pid_t game = std::stoi(testing::read_file_text(hold));
    EXPECT_TRUE(testing::process_runs(game));

    if (c.to_the_group) {
      ASSERT_EQ(::getpgid(running->id()), running->id());
      ASSERT_EQ(::kill(-running->id(), c.signal), 0);
    } else {
      ASSERT_EQ(::kill(running->id(), c.signal), 0);
    }
    const auto ended = running->end();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->exit, (platform::ExitStatus{.value = 1}));
    EXPECT_EQ(ended->errors, "İşlem iptal edildi.\n");
    EXPECT_TRUE(has_line_starting(ended->output, "Minecraft çalışıyor · işlem " + std::to_string(game)))
        << ended->output;
    EXPECT_EQ(lines_of(ended->output).back(),
              "ZenvarLauncher kapanıyor; Minecraft açık kalıyor · işlem " + std::to_string(game));

    // The game plays on past the launcher's end, its output going nowhere now.
    const int ended_at = last_tick(hold);
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (last_tick(hold) < ended_at + 3 && testing::process_runs(game) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(last_tick(hold), ended_at + 3);
    EXPECT_TRUE(testing::process_runs(game));
    EXPECT_TRUE(lock_instance(data_dir()));

    ::kill(game, SIGKILL);
    EXPECT_TRUE(testing::stops_running(game));
  }
}

// The client mod's mode plays its edition's release on Fabric, with the client mod's jar in the
// client mod's own game folder and the game run from there; it reports it in German here.
TEST_F(EntryProcess, TheClientModModeInstallsTheClientModAndPlaysIt) {
  testing::TempDir work;
  auto mirror = testing::FakeServices::start(work.path(), {.version_id = "26.3", .fabric_loader = "0.20.1"});
  ASSERT_TRUE(mirror) << mirror.error().text();
  const platform::CapturedRun ran = run_against(*mirror, {"--smoke-zclient"}, in_language("", "", "de_DE.UTF-8"));
  ASSERT_EQ(ran.exit, (platform::ExitStatus{.value = 0})) << ran.standard_error;
  const NativeTexts german = texts_in("de");
  EXPECT_TRUE(has_line_starting(ran.standard_output, german.translate("Fabric hazırlanıyor…"))) << ran.standard_output;
  EXPECT_EQ(lines_of(ran.standard_output).back(), german.translate("Oyun kapandı. Yeniden oynamaya hazır."));
  EXPECT_NE(lines_of(ran.standard_output).back(), "Oyun kapandı. Yeniden oynamaya hazır.");
  expect_no_turkish(ran.standard_output);
  const fs::path game = data_dir() / "zclient" / "game";
  EXPECT_TRUE(fs::exists(game / "mods" / "ZClient.jar"));
  EXPECT_NE(testing::read_file_text(game / "zenvarlauncher-game.log").find("Loader entry: net.fabricmc.loader.impl.launch.knot.KnotClient"),
            std::string::npos);
}

// A launcher that was killed while it switched a mod of the client mod's profile off, between
// the file's rename and the manifest's write, left the file ".disabled" while the manifest says
// enabled: the next run settles it at its start, and the game it plays finds the mod.
TEST_F(EntryProcess, TheClientModModePlaysWithAModWhoseSwitchWasInterrupted) {
  testing::TempDir work;
  auto mirror = testing::FakeServices::start(work.path(), {.version_id = "26.3", .fabric_loader = "0.20.1"});
  ASSERT_TRUE(mirror) << mirror.error().text();
  const fs::path game = data_dir() / "zclient" / "game";
  const std::string jar = "firefly paths, version 2.0.0";
  testing::write_file(game / "mods" / "firefly-paths-2.0.0.jar.disabled", jar);
  const nlohmann::json entry{{"project_id", "FrflyPt1"},         {"version_id", "v1"},
                             {"filename", "firefly-paths-2.0.0.jar"}, {"sha512", hex_digest(DigestAlgorithm::Sha512, jar)},
                             {"sha1", nullptr},                 {"installed_at", 1'700'000'000},
                             {"user_selected", true},           {"enabled", true},
                             {"requires", nlohmann::json::array()}, {"incompatible", nlohmann::json::array()}};
  testing::write_file(game / "mods.lock.json", nlohmann::json{{"entries", {entry}}}.dump(2));

  const platform::CapturedRun ran = run_against(*mirror, {"--smoke-zclient"});
  ASSERT_EQ(ran.exit, (platform::ExitStatus{.value = 0})) << ran.standard_error;
  EXPECT_EQ(testing::read_file_text(game / "mods.txt"), "ZClient.jar\nfirefly-paths-2.0.0.jar");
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
      {{"--Smoke-Launch", "1.21.4"},
       1,
       "Bilinmeyen komut satırı seçeneği.\n"
       "Bilinmeyen: \"--Smoke-Launch\". Kullanılabilen seçenekleri zenvarlauncher --help listeler."},
      {{"--install-java", "x"}, 1, "Java sürümü 8 ile 99 arasında bir sayı olmalı."},
      // --automation means something to the test-hooks build only as its first argument.
      {{"--install-java", "17", "--automation"}, 1, "Java sürümünü belirtin."},
      {{"--smoke-zclient", "--automation"},
       1,
       "Bilinmeyen komut satırı seçeneği.\n"
       "Bilinmeyen: \"--automation\". Kullanılabilen seçenekleri zenvarlauncher --help listeler."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const platform::CapturedRun ran = run(c.arguments);
    EXPECT_EQ(ran.exit, (platform::ExitStatus{.value = c.exit_code}));
    expect_error(ran, c.arguments, c.error);
    EXPECT_EQ(ran.standard_output, "");
  }
  EXPECT_FALSE(fs::exists(data_dir()));
}

// Every mode speaks the language of the locale, its progress lines and its last line, and no
// Turkish text of the launcher is left in what it writes.
TEST_F(EntryProcess, TheModesSpeakTheLanguageOfTheLocale) {
  struct Case {
    std::vector<std::string> arguments;
    std::string language;
    std::string locale;
    std::string last_line;  // Turkish, as the launcher writes it before it is translated
  };
  const std::string id = services().version_id();
  const Case cases[] = {
      {{"--smoke-launch", id}, "de", "de_DE.UTF-8", "Oyun kapandı. Yeniden oynamaya hazır."},
      {{"--smoke-launch", id, "--fabric"}, "ru", "ru_RU.UTF-8", "Oyun kapandı. Yeniden oynamaya hazır."},
      {{"--smoke-install", id, "forge"}, "en", "en_US.UTF-8", "Profil dosyaları indirildi ve doğrulandı."},
      {{"--smoke-loader", id, "optifine"}, "ru", "ru_RU.UTF-8", "Oyun kapandı. Yeniden oynamaya hazır."},
      {{"--install-java", "17"}, "en", "en_US.UTF-8", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale + " " + c.arguments.front());
    const platform::CapturedRun ran = run(c.arguments, in_language("", "", c.locale));
    ASSERT_EQ(ran.exit, (platform::ExitStatus{.value = 0})) << ran.standard_error;
    EXPECT_EQ(ran.standard_error, "");
    expect_no_turkish(ran.standard_output);
    const std::vector<std::string> lines = lines_of(ran.standard_output);
    ASSERT_GE(lines.size(), 2u) << ran.standard_output;
    if (!c.last_line.empty()) {
      EXPECT_EQ(lines.back(), texts_in(c.language).translate(c.last_line));
    }
  }
  // The Java line names the runtime's path after the sentence.
  const platform::CapturedRun java = run({"--install-java", "17"}, in_language("en_US.UTF-8"));
  ASSERT_EQ(java.exit, (platform::ExitStatus{.value = 0})) << java.standard_error;
  const std::string ready = "Java 17 is already installed inside ZenvarLauncher.\nJava is ready: " +
                            (data_dir() / "runtimes" / "17").string() + "/";
  EXPECT_TRUE(java.standard_output.starts_with(ready)) << java.standard_output;
  EXPECT_TRUE(java.standard_output.ends_with("/bin/java\n")) << java.standard_output;
}

// A failure is written in the language of the locale, each level of it, from the command line's
// checks to the steps past the lock and the window's start without a desktop.
TEST_F(EntryProcess, FailuresSpeakTheLanguageOfTheLocale) {
  struct Case {
    std::vector<std::string> arguments;
    std::string locale;
    int exit_code;
    std::string error;
  };
  const std::string id = services().version_id();
  const Case cases[] = {
      {{}, "de_DE.UTF-8", 101, "ZenvarLauncher konnte nicht starten: Keine Verbindung zur Desktop-Anzeige möglich"},
      {{"--help", "--version"}, "ru_RU.UTF-8", 1,
       "Неизвестный параметр командной строки.\nНеизвестно: «--version». zenvarlauncher --help показывает доступные параметры."},
      // An unknown argument that is empty or has blanks at its ends is named in the language too.
      {{""}, "de_DE.UTF-8", 1,
       "Unbekannte Befehlszeilenoption.\nUnbekannt: eine leere Option. zenvarlauncher --help listet die verfügbaren Optionen auf."},
      {{" x"}, "fr_FR.UTF-8", 1,
       "Option de ligne de commande inconnue.\nInconnu : « \u2423x ». zenvarlauncher --help liste les options disponibles."},
      {{"  --bogus"}, "ru_RU.UTF-8", 1,
       "Неизвестный параметр командной строки.\nНеизвестно: «\u2423\u2423--bogus». zenvarlauncher --help показывает доступные параметры."},
      {{"--smoke-zclient", "x\u00A0"}, "en_GB.UTF-8", 1,
       "Unknown command-line option.\nUnknown: \"x\u2423\". zenvarlauncher --help lists the available options."},
      {{"--install-java", "x"}, "en_GB.UTF-8", 1, "The Java version must be a number from 8 to 99."},
      {{"--install-java", "100"}, "pl_PL.UTF-8", 1, "Nieprawidłowa wersja Javy."},
      {{"--smoke-loader", "1.21"}, "fr_FR.UTF-8", 1, "Utilisation : --smoke-loader <Minecraft> <chargeur> [version]"},
      {{"--smoke-launch", "0.0.0"}, "de_DE.UTF-8", 1, "Version nicht gefunden"},
      {{"--smoke-install", id, "quilt", "0.1.0"}, "hi_IN", 1, texts_in("hi").translate("Quilt loader bu Minecraft sürümüyle uyumlu değil.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale + " " + (c.arguments.empty() ? "" : c.arguments.front()));
    const platform::CapturedRun ran = run(c.arguments, in_language(c.locale));
    EXPECT_EQ(ran.exit, (platform::ExitStatus{.value = c.exit_code}));
    expect_error(ran, c.arguments, c.error);
    EXPECT_EQ(ran.standard_output, "");
    expect_no_turkish(ran.standard_error);
  }
}

// --help and -h print the options and the variables in the language of the locale, --version the
// version; each ends with exit code 0 before the data folder is looked at, even one named by an
// empty variable.
TEST_F(EntryProcess, HelpAndVersionEndWellInTheLanguageOfTheLocale) {
  struct Case {
    std::string argument;
    std::string locale;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"--help", "de_DE.UTF-8",
       {"Verwendung: zenvarlauncher [Option]\n", "\n  --smoke-install <Minecraft> <Loader> [Version]\n",
        "\n  ZENVARLAUNCHER_DATA_DIR\n      Der Datenordner.", "\n  LC_ALL, LC_MESSAGES, LANG\n"}},
      {"-h", "tr_TR.UTF-8",
       {"Kullanım: zenvarlauncher [seçenek]\n", "\n  --install-java <8…99>\n", "\n  ZLAUNCHER_DATA_DIR\n"}},
      {"-h", "ru_RU.UTF-8", {"Использование: zenvarlauncher [параметр]\n", "Переменные окружения:\n"}},
      {"--version", "ru_RU.UTF-8", {"ZenvarLauncher " ZENVARLAUNCHER_VERSION "\n"}},
  };
  for (const Case& c : cases) {
    for (const std::string& data_folder : {data_dir().string(), std::string()}) {
      SCOPED_TRACE(c.argument + " " + c.locale + " [" + data_folder + "]");
      auto environment = in_language(c.locale);
      environment.emplace_back("ZENVARLAUNCHER_DATA_DIR", data_folder);
      const platform::CapturedRun ran = run({c.argument}, environment);
      EXPECT_EQ(ran.exit, (platform::ExitStatus{.value = 0}));
      EXPECT_EQ(ran.standard_error, "");
      for (const std::string& shown : c.shown) EXPECT_NE(ran.standard_output.find(shown), std::string::npos) << shown;
      if (c.argument == "--version") {
        EXPECT_EQ(ran.standard_output, c.shown.front());
      }
      if (!c.locale.starts_with("tr")) expect_no_turkish(ran.standard_output);
    }
  }
  EXPECT_FALSE(fs::exists(data_dir()));
}

// The language is the one the first set locale variable names, by POSIX's order; a locale that
// names none of the launcher's languages ("C", "POSIX", Japanese) gives English.
TEST_F(EntryProcess, TheLanguageFollowsLcAllThenLcMessagesThenLang) {
  struct Case {
    std::string lc_all, lc_messages, lang;
    std::string error;
  };
  // The unknown option, named on a second line with where to find the options.
  const std::string russian = "Неизвестный параметр командной строки.\n"
                              "Неизвестно: «--Smoke-Launch». zenvarlauncher --help показывает доступные параметры.";
  const std::string german = "Unbekannte Befehlszeilenoption.\n"
                             "Unbekannt: „--Smoke-Launch“. zenvarlauncher --help listet die verfügbaren Optionen auf.";
  const std::string french = "Option de ligne de commande inconnue.\n"
                             "Inconnu : « --Smoke-Launch ». zenvarlauncher --help liste les options disponibles.";
  const std::string turkish =
      "Bilinmeyen komut satırı seçeneği.\n"
      "Bilinmeyen: \"--Smoke-Launch\". Kullanılabilen seçenekleri zenvarlauncher --help listeler.";
  const std::string english = "Unknown command-line option.\n"
                              "Unknown: \"--Smoke-Launch\". zenvarlauncher --help lists the available options.";
  const Case cases[] = {
      {"ru_RU.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", russian},
      {"", "de_DE.UTF-8", "fr_FR.UTF-8", german},
      {"", "", "fr_FR.UTF-8", french},
      {"tr_TR.UTF-8", "", "fr_FR.UTF-8", turkish},
      {"", "", "", english},
      {"C", "de_DE.UTF-8", "", english},
      {"", "POSIX", "de_DE.UTF-8", english},
      {"", "", "ja_JP.UTF-8", english},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lc_all + "|" + c.lc_messages + "|" + c.lang);
    const platform::CapturedRun ran = run({"--Smoke-Launch", "1.21.4"}, in_language(c.lc_all, c.lc_messages, c.lang));
    EXPECT_EQ(ran.exit, (platform::ExitStatus{.value = 1}));
    EXPECT_EQ(ran.standard_error, c.error + "\n");
  }
}

}  // namespace
}  // namespace zenvar

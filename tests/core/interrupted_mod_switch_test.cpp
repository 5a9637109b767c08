// A mod switched off by a launcher that was killed between the file's rename and the manifest's
// write (the file ".disabled" while the manifest says enabled, as a file system without hard
// links leaves it): the next start finishes the switch the player asked for with the other
// interrupted writes, and a launch of the profile plays without the mod, whether a start came
// first or not.

#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <expected>

#include <nlohmann/json.hpp>

#include "auth/offline_accounts.h"
#include "core/app.h"
#include "core/fake_neighbours.h"
#include "core/launch_jobs.h"
#include "fake_game.h"
#include "foundation/digest.h"
#include "game/java_detection.h"
#include "job_events.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_removal.h"
#include "support/call_watch.h"
#include "support/fake_https_server.h"
#include "support/no_hard_links.h"
#include "support/required_tools.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProject = "FrflyPt1";
constexpr std::string_view kFileName = "firefly-paths-2.0.0.jar";
// Plain text in place of a real jar: the file's content only has to match the digest in the
// manifest.
constexpr std::string_view kJar = "firefly paths, version 2.0.0";

// One profile with one mod in a temporary data folder, and settings that select that profile and
// an offline player. The settings stay in memory: the launch test hands them to the job, while
// load_app is given only the folder.
class InterruptedModSwitch : public ::testing::Test {
 protected:
  InterruptedModSwitch() {
    profile_.id = Uuid::random_v4();
    profile_.name = "Hayatta Kalma";
    const Account account = offline_player("Steve").value();
    settings_.accounts = {account};
    settings_.selected_account = account.id;
    settings_.selected_profile = profile_.id;
    settings_.memory_mb = 2048;
  }

  fs::path game_dir() const { return dir_ / "instances" / profile_.id.to_string(); }
  fs::path enabled_file() const { return game_dir() / "mods" / kFileName; }
  fs::path disabled_file() const { return game_dir() / "mods" / (std::string(kFileName) + ".disabled"); }

  // The mod installed and enabled, as the manifest records it.
  void install_the_mod() {
    // Clearing the folder makes both runs of the interrupted disable start from the same state.
    // Without it, files left by the first run could change which system calls the second one
    // makes.
    fs::remove_all(game_dir());
    testing::write_file(enabled_file(), std::string(kJar));
    const InstalledModEntry entry{.project_id = std::string(kProject),
                                  .version_id = "v1",
                                  .filename = std::string(kFileName),
                                  .sha512 = hex_digest(DigestAlgorithm::Sha512, kJar),
                                  .sha1 = std::nullopt,
                                  .installed_at = 1'700'000'000,
                                  .user_selected = true,
                                  .enabled = true,
                                  .requires_ = {},
                                  .incompatible = {}};
    ASSERT_TRUE(write_mod_manifest(game_dir(), {entry}));
  }

  // A disable, without hard links, killed just before the new manifest takes its name; the
  // child is forked with the test's fake server paused, when there is one.
  void interrupt_a_disable(testing::FakeHttpsServer* server = nullptr) {
    // Runs the disable twice. The first run goes through to its end and records its system calls,
    // which shows where the manifest is published; the second is killed at that call.
    const auto disable = [this] { return set_mod_enabled(game_dir(), std::string(kProject), false); };
    const auto refused = testing::hard_links_refused(EPERM);
    install_the_mod();
    const testing::WatchedRun whole = testing::run_watched(server, refused, {}, disable);
    ASSERT_EQ(whole.ended, 100) << whole.failure;
    const std::string manifest = manifest_path(game_dir()).string();
    // Matching on the target matters, because the mod file is renamed as well and that rename must
    // be let through.
    const auto publishing = std::ranges::find_if(whole.calls, [&](const testing::WatchedCall& call) {
      return call.number == SYS_rename && call.to == manifest;
    });
    ASSERT_NE(publishing, whole.calls.end());

    // The first run finished the disable, so the mod has to be enabled again before the run that
    // is killed.
    install_the_mod();
    // The position in the recorded list, counted from zero: if the rename were the fifth call, at
    // would be 4. It holds for the second run only as long as the disable makes the same calls in
    // the same order.
    const std::size_t at = static_cast<std::size_t>(publishing - whole.calls.begin());
    const testing::WatchedRun killed = testing::run_watched(server, refused, {{at, testing::kKillAtCall}}, disable);
    ASSERT_EQ(killed.ended, SIGKILL);
    // Proves the half-done state before a test relies on it: the file already has its disabled
    // name while the manifest still says enabled.
    ASSERT_TRUE(fs::exists(disabled_file()));
    ASSERT_FALSE(fs::exists(enabled_file()));
    ASSERT_TRUE(validate_mod_manifest(game_dir()).value().front().enabled);
  }

  testing::TempDir dir_;
  Profile profile_;
  State settings_;
};

TEST_F(InterruptedModSwitch, TheStartSettlesItWithTheOtherInterruptedWrites) {
  interrupt_a_disable();
  testing::FakeNeighbours neighbours;
  // No settings file was written, so the switch has to be found from the instance folder itself
  // and not from a list of profiles.
  const App app = load_app(dir_.path(), neighbours);
  ASSERT_TRUE(app.instance_lock);
  EXPECT_FALSE(fs::exists(enabled_file()));
  EXPECT_EQ(testing::read_file_text(disabled_file()), kJar);
  EXPECT_FALSE(validate_mod_manifest(game_dir()).value().front().enabled);
  // The whole folder is compared, so a leftover temporary file or a second copy of the mod would
  // fail here too.
  EXPECT_EQ(testing::folder_names(game_dir() / "mods"), std::vector<std::string>{std::string(kFileName) + ".disabled"});
}

// Launches the profile twice from the same interrupted state, once after a load of the app and
// once without. In both passes the game must find the mod disabled and the manifest must say so
// afterwards, so the launch cannot count on a start having settled the switch.
TEST_F(InterruptedModSwitch, ALaunchPlaysWithTheModWithOrWithoutARestartFirst) {
  ZENVAR_REQUIRE_JDK();
  const testing::TempDir work;
  const std::expected<std::string, std::string> jar = testing::build_fake_game_jar(work.path());
  ASSERT_TRUE(jar) << jar.error();
  // Checks for a usable Java up front, so that a missing one fails here and not as an unclear
  // launch error further down.
  ASSERT_TRUE(std::holds_alternative<JavaReady>(find_java(dir_.path(), "", 17)));
  testing::FakeHttpsServer server;
  // Declared after the server it points to, so it is destroyed first.
  const testing::ScopedHttpTestHooks hooks{server};
  const testing::SyntheticVersion version(testing::SyntheticVersionOptions{
      .client_jar = *jar, .arguments = nlohmann::json::parse(testing::fake_game_arguments_json())});
  version.serve(server);
  profile_.version = version.id();
  settings_.profiles = {profile_};

  for (const bool restart : {true, false}) {
    SCOPED_TRACE(restart ? "after a restart" : "without a restart");
    // Both passes share one data folder, and this puts the half-done state back after the first
    // pass has settled it.
    interrupt_a_disable(&server);
    if (restart) {
      // The app lives only in this block and is gone before the launch starts.
      testing::FakeNeighbours neighbours;
      const App app = load_app(dir_.path(), neighbours);
      ASSERT_TRUE(app.instance_lock);
    }
    auto [sender, receiver] = make_event_channel();
    launch_worker(job::Launch{sender, dir_.path(), settings_, version.manifest_entry(), std::nullopt,
                              make_cancel_flag(), nullptr, false, false},
                  platform::make_memory_credential_store());
    const std::vector<Event> events = testing::drain_events(receiver);
    // The worker's last event has to be Finished; the next line then checks that it carries a
    // success and prints the error if not.
    ASSERT_TRUE(std::holds_alternative<event::Finished>(events.back()));
    ASSERT_TRUE(std::get<event::Finished>(events.back()).result) << std::get<event::Finished>(events.back()).result.error();
    // Only the disabled name may be listed, so no enabled jar lay in the mods folder when the list
    // was made.
    EXPECT_EQ(testing::read_file_text(game_dir() / "mods.txt"), std::string(kFileName) + ".disabled");
    EXPECT_FALSE(validate_mod_manifest(game_dir()).value().front().enabled);
  }
}

}  // namespace
}  // namespace zenvar

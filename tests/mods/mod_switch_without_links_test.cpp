// Switching a mod off and on where the file system makes no hard links (a data folder on a FAT32
// or exFAT drive): the switch still works, by a rename, and a launcher killed at any of its system
// calls leaves a mods folder and a manifest that agree once recovery has run, in the old state or
// the new one. The changes run in child processes whose file-changing calls are watched, one of
// them killed at each.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/uuid.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_recovery.h"
#include "mods/mod_removal.h"
#include "platform/file_ops.h"
#include "mods_fixture.h"
#include "support/call_watch.h"
#include "support/no_hard_links.h"
#include "support/renumbered_files.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::NoHardLinks;
using testing::TempDir;

constexpr std::string_view kProject = "FrflyPt1";
constexpr std::string_view kFileName = "firefly-paths-2.0.0.jar";
const std::string kJar = "firefly paths, version 2.0.0";

class ModSwitchWithoutHardLinks : public ::testing::Test {
 protected:
  ModSwitchWithoutHardLinks() { fs::create_directories(game_); }

  // The mod alone in the profile, enabled or not, as an earlier launcher left it.
  void start_with(bool enabled) {
    for (const auto& entry : fs::directory_iterator(game_)) fs::remove_all(entry.path());
    const InstalledModEntry entry = testing::write_managed_mod(game_, std::string(kProject), std::string(kFileName),
                                                               kJar, enabled);
    ASSERT_TRUE(write_mod_manifest(game_, {entry}));
  }

  // After recovery: whether the manifest has the mod enabled, its file being the only one in the
  // mods folder, under the manifest's name, and still the mod.
  std::optional<bool> settled(const std::string& moment) {
    const auto entries = settled_mod_manifest(game_);
    EXPECT_TRUE(entries) << moment << ": " << entries.error().text();
    if (!entries || entries->size() != 1) return std::nullopt;
    const InstalledModEntry& entry = entries->front();
    EXPECT_EQ(folder_names(game_ / "mods"),
              std::vector<std::string>{disabled_name(game_, entry).filename().string()})
        << moment;
    EXPECT_TRUE(verify_mod_hash(disabled_name(game_, entry), entry.sha512, entry.sha1)) << moment;
    return entry.enabled;
  }

  testing::WatchedRun switch_in_child(const std::vector<testing::SyscallRefusal>& refusals, bool enabled,
                                      const std::vector<testing::CallAction>& actions = {}) {
    return testing::run_watched(nullptr, refusals, actions,
                                [&] { return set_mod_enabled(game_, std::string(kProject), enabled); });
  }

  TempDir dir_;
  const fs::path game_ = dir_ / "game";
};

TEST_F(ModSwitchWithoutHardLinks, SwitchesAndAKillAtAnyCallLeavesTheOldOrTheNewState) {
  const NoHardLinks file_system(game_, dir_ / "fat.img");
  SCOPED_TRACE(file_system.where());
  for (const bool enable : {false, true}) {
    start_with(!enable);
    const testing::WatchedRun whole = switch_in_child(file_system.refusals(), enable);
    ASSERT_EQ(whole.ended, 100) << whole.failure;
    EXPECT_EQ(settled("to the end"), enable);
    ASSERT_FALSE(whole.calls.empty());
    for (std::size_t at = 0; at < whole.calls.size(); ++at) {
      const std::string moment = std::string(enable ? "enable" : "disable") + ", killed at call " +
                                 std::to_string(at) + ": " + testing::describe(whole.calls[at]);
      start_with(!enable);
      const testing::WatchedRun killed = switch_in_child(file_system.refusals(), enable, {{at, testing::kKillAtCall}});
      EXPECT_EQ(killed.ended, SIGKILL) << moment;
      // The drive is mounted again before the next start: every file has a new number.
      testing::renumber_files(game_);
      const std::optional<bool> state = settled(moment);
      ASSERT_TRUE(state) << moment;
      // The profile goes on: the mod switches back and forth on the same file system.
      for (const bool enabled : {!*state, *state}) {
        const testing::WatchedRun again = switch_in_child(file_system.refusals(), enabled);
        EXPECT_EQ(again.ended, 100) << moment << ": " << again.failure;
        EXPECT_EQ(settled(moment), enabled) << moment;
      }
    }
  }
}

// Every answer by which a file system says it makes no hard links (or no more for this file)
// leads to the rename; none of them reaches the player.
TEST_F(ModSwitchWithoutHardLinks, EveryRefusalOfAHardLinkLeadsToTheRename) {
  for (const int error : {EPERM, EOPNOTSUPP, ENOSYS, EINVAL, EMLINK}) {
    SCOPED_TRACE(std::strerror(error));
    for (const bool enable : {false, true}) {
      start_with(!enable);
      const testing::WatchedRun switched = switch_in_child(testing::hard_links_refused(error), enable);
      EXPECT_EQ(switched.ended, 100) << switched.failure;
      EXPECT_EQ(settled(std::strerror(error)), enable);
    }
  }
}

// Only the refusals of a file system without hard links lead to the rename; any other failure of
// link() ends the switch with the file it concerns, and nothing changes.
TEST_F(ModSwitchWithoutHardLinks, OtherLinkFailuresNameTheFileAndChangeNothing) {
  start_with(true);
  const std::string before = testing::read_file_text(manifest_path(game_));
  const testing::WatchedRun switched = switch_in_child(testing::hard_links_refused(EACCES), false);
  EXPECT_EQ(switched.ended, 101);
  EXPECT_EQ(switched.failure, "Erişim izni yok: " + (game_ / "mods" / kFileName).string());
  EXPECT_EQ(testing::read_file_text(manifest_path(game_)), before);
  EXPECT_EQ(folder_names(game_ / "mods"), std::vector<std::string>{std::string(kFileName)});
}

// A start that finds a managed mod only under its other name (a player renamed it, say) gives it
// the manifest's name again by a move recorded like a switch's: killed at any step of that move,
// and the drive mounted again, the next start finishes it, and no empty or cut jar stays.
TEST_F(ModSwitchWithoutHardLinks, TheStartsOwnMoveBackIsRecordedAndFinished) {
  const NoHardLinks file_system(game_, dir_ / "fat.img");
  SCOPED_TRACE(file_system.where());
  const auto settle_in_child = [&](const std::vector<testing::CallAction>& actions) {
    return testing::run_watched(nullptr, file_system.refusals(), actions, [&] { return settle_game_folder_mods(game_); });
  };
  for (const bool enabled : {true, false}) {
    const std::string named = enabled ? std::string(kFileName) : std::string(kFileName) + ".disabled";
    const std::string other = enabled ? std::string(kFileName) + ".disabled" : std::string(kFileName);
    const auto arrange = [&] {
      start_with(enabled);
      fs::rename(game_ / "mods" / named, game_ / "mods" / other);
    };
    arrange();
    const testing::WatchedRun whole = settle_in_child({});
    ASSERT_EQ(whole.ended, 100) << whole.failure;
    EXPECT_EQ(settled("to the end"), enabled);
    for (std::size_t at = 0; at < whole.calls.size(); ++at) {
      const std::string moment = std::string(enabled ? "enabled" : "disabled") + ", killed at call " +
                                 std::to_string(at) + ": " + testing::describe(whole.calls[at]);
      arrange();
      const testing::WatchedRun killed = settle_in_child({{at, testing::kKillAtCall}});
      EXPECT_EQ(killed.ended, SIGKILL) << moment;
      testing::renumber_files(game_);
      EXPECT_EQ(settled(moment), enabled) << moment;
    }
  }
}

// The files a player puts under the names the launcher also uses stay through any number of
// starts: a file under a mod's other name beside it (empty, the start of the mod, or a copy of it,
// as a player who disabled a mod and copied the jar back in leaves it).
TEST_F(ModSwitchWithoutHardLinks, ThePlayersFilesUnderTheLaunchersNamesStay) {
  const std::string enabled_name(kFileName);
  const std::string disabled_name = enabled_name + ".disabled";
  for (const bool enabled : {true, false}) {
    const std::string& named = enabled ? enabled_name : disabled_name;
    const std::string& other = enabled ? disabled_name : enabled_name;
    for (const std::string& players : {std::string(), kJar.substr(0, 7), kJar}) {
      const std::string moment =
          std::string(enabled ? "enabled" : "disabled") + ", the player's " + std::to_string(players.size()) + " bytes";
      start_with(enabled);
      const std::string manifest = testing::read_file_text(manifest_path(game_));
      testing::write_file(game_ / "mods" / other, players);
      for (int start = 0; start < 10; ++start) ASSERT_TRUE(settle_game_folder_mods(game_)) << moment;
      EXPECT_EQ(folder_names(game_ / "mods"), (std::vector<std::string>{enabled_name, disabled_name})) << moment;
      EXPECT_EQ(testing::read_file_text(game_ / "mods" / other), players) << moment;
      EXPECT_EQ(testing::read_file_text(game_ / "mods" / named), kJar) << moment;
      EXPECT_EQ(testing::read_file_text(manifest_path(game_)), manifest) << moment;
    }
  }
}

}  // namespace
}  // namespace zenvar

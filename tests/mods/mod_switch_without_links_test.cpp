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
#include "mods/mod_move_journal.h"
#include "mods/mod_recovery.h"
#include "mods/mod_removal.h"
#include "platform/file_ops.h"
#include "mods_fixture.h"
#include "support/call_watch.h"
#include "support/no_hard_links.h"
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

// The state a move by copy stopped half way leaves, made as the move makes it: the record of the
// move begun in the change's staging folder, then the copy created under the name the file was
// going to (its identity recorded, unless `recorded` is false: stopped just before that) and
// `copy` written into it.
void copy_stopped_half_way(ModMoveJournal& journal, const fs::path& from, const fs::path& to, const std::string& copy,
                           bool recorded = true) {
  ASSERT_TRUE(journal.begin(from, to));
  testing::write_file(to, "");
  if (recorded) {
    ASSERT_TRUE(journal.copy_created()(platform::regular_file_identity(to).value()));
  }
  testing::write_file(to, copy);
}

// A new staging folder of the kind the prefix names.
fs::path staging_folder(const fs::path& game, std::string_view prefix) {
  const fs::path folder = game / (std::string(prefix) + Uuid::random_v4().to_string());
  fs::create_directories(folder);
  return folder;
}

// Where the file system makes neither no-replace renames nor hard links, a file moves by copy:
// a launcher killed inside such a move leaves the whole file beside the start of its copy (empty,
// cut or whole) under the name it was going to. Recovery knows that copy by the change's record
// and drops it, and the manifest names the whole file, whichever change was moving it: a switch
// or its undoing, the move back of an unfinished removal, the move in of an unfinished install.
TEST_F(ModSwitchWithoutHardLinks, AMoveByCopyStoppedHalfWaySettlesToTheManifest) {
  const std::string enabled_name(kFileName);
  const std::string disabled_name = enabled_name + ".disabled";
  const std::vector<std::string> copies{"", kJar.substr(0, kJar.size() / 2), kJar};
  for (const bool enabled : {true, false}) {
    const std::string& named = enabled ? enabled_name : disabled_name;
    const std::string& other = enabled ? disabled_name : enabled_name;
    const fs::path mods = game_ / "mods";
    for (const std::string& copy : copies) {
      const std::string bytes = ", copy of " + std::to_string(copy.size()) + " bytes";
      const std::string state = enabled ? "enabled" : "disabled";
      // A switch stopped on its way to the other name.
      start_with(enabled);
      ModMoveJournal switching(staging_folder(game_, kModsSwitchPrefix));
      copy_stopped_half_way(switching, mods / named, mods / other, copy);
      EXPECT_EQ(settled(state + bytes + " at the other name"), enabled);
      // Its undoing, after the manifest could not be written, stopped on its way back: the copy
      // goes and the file takes the manifest's name again, or, all of it copied back, the move
      // is finished.
      start_with(enabled);
      ModMoveJournal undoing(staging_folder(game_, kModsSwitchPrefix));
      ASSERT_TRUE(undoing.begin(mods / named, mods / other));
      fs::rename(mods / named, mods / other);
      copy_stopped_half_way(undoing, mods / other, mods / named, copy);
      EXPECT_EQ(settled(state + bytes + " at the manifest's name"), enabled);
      // A removal's move back stopped half way.
      start_with(enabled);
      const fs::path removal = staging_folder(game_, kModsRemovePrefix);
      testing::write_file(removal / named, kJar);
      testing::write_file(mods / named, copy);
      EXPECT_EQ(settled("a removal's move back" + bytes), enabled);
      EXPECT_FALSE(fs::exists(removal));
    }
  }

  // An install's move in stopped half way, before and after its copy was recorded.
  const std::string other_jar = "glowworm hud, version 1.0.0";
  for (const std::string& copy : {std::string(), other_jar.substr(0, 5), other_jar}) {
    for (const bool recorded : {true, false}) {
      if (!recorded && !copy.empty()) continue;  // the copy is recorded before anything is written to it
      start_with(true);
      const fs::path install = staging_folder(game_, kModsInstallPrefix);
      testing::write_file(install / "glowworm-hud-1.0.0.jar", other_jar);
      ModMoveJournal installing(install);
      copy_stopped_half_way(installing, install / "glowworm-hud-1.0.0.jar", game_ / "mods" / "glowworm-hud-1.0.0.jar",
                            copy, recorded);
      EXPECT_EQ(settled("an install's move in, copy of " + std::to_string(copy.size()) + " bytes"), true);
      EXPECT_FALSE(fs::exists(install));
    }
  }
}

// The files a player puts under the names the launcher also uses stay through any number of
// starts: a file under a mod's other name beside it (empty, the start of the mod, or a copy of
// it, as a player who disabled a mod and copied the jar back in leaves it); a copy of the mod
// there even beside a record of a switch of that mod begun (an empty file or the start of one
// there is the copy that the stopped switch had begun); and folders whose names only start like
// the launcher's staging folders.
TEST_F(ModSwitchWithoutHardLinks, ThePlayersFilesUnderTheLaunchersNamesStay) {
  const std::string enabled_name(kFileName);
  const std::string disabled_name = enabled_name + ".disabled";
  for (const bool enabled : {true, false}) {
    const std::string& named = enabled ? enabled_name : disabled_name;
    const std::string& other = enabled ? disabled_name : enabled_name;
    for (const std::string& players : {std::string(), kJar.substr(0, 7), kJar}) {
      for (const bool switch_begun : {false, true}) {
        if (switch_begun && players != kJar) continue;
        const std::string moment = std::string(enabled ? "enabled" : "disabled") + ", the player's " +
                                   std::to_string(players.size()) + " bytes" + (switch_begun ? ", a switch begun" : "");
        start_with(enabled);
        const std::string manifest = testing::read_file_text(manifest_path(game_));
        if (switch_begun) {
          ModMoveJournal switching(staging_folder(game_, kModsSwitchPrefix));
          ASSERT_TRUE(switching.begin(game_ / "mods" / named, game_ / "mods" / other));
        }
        testing::write_file(game_ / "mods" / other, players);
        for (int start = 0; start < 10; ++start) ASSERT_TRUE(settle_game_folder_mods(game_)) << moment;
        EXPECT_EQ(folder_names(game_ / "mods"), (std::vector<std::string>{enabled_name, disabled_name})) << moment;
        EXPECT_EQ(testing::read_file_text(game_ / "mods" / other), players) << moment;
        EXPECT_EQ(testing::read_file_text(game_ / "mods" / named), kJar) << moment;
        EXPECT_EQ(testing::read_file_text(manifest_path(game_)), manifest) << moment;
      }
    }
  }

  start_with(true);
  const std::vector<std::string> players_folders{".mods-install-my-notes", ".mods-install-notes", ".mods-remove-old",
                                                 ".mods-switch-0f8fad5b-d9cb-469f-a165", ".mods-install-"};
  for (const std::string& folder : players_folders) testing::write_file(game_ / folder / "notes.txt", "mine");
  ASSERT_TRUE(settle_game_folder_mods(game_));
  for (const std::string& folder : players_folders) {
    EXPECT_EQ(testing::read_file_text(game_ / folder / "notes.txt"), "mine") << folder;
  }
}

}  // namespace
}  // namespace zenvar

// Installing, adding the performance pack to and removing mods from a profile where the file
// system makes no hard links (a data folder on a FAT32 or exFAT drive, some FUSE and network file
// systems): the staged files move into the mods folder instead, never over an existing name, and
// a launcher killed at any of its file-changing calls, or a change undone after a failure, leaves
// the old set of mods or the new one once recovery has run, and a profile that goes on working.

#include <signal.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "mods/mod_apply.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_plan_resolution.h"
#include "mods/mod_recovery.h"
#include "mods/mod_removal.h"
#include "mods/performance_install.h"
#include "mods/performance_pack.h"
#include "platform/file_ops.h"
#include "mods_fixture.h"
#include "support/call_watch.h"
#include "support/no_hard_links.h"
#include "support/renumbered_files.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::CallAction;
using testing::kKillAtCall;
using testing::SyscallRefusal;
using testing::WatchedRun;

// Joined to its cause without its full stop.
constexpr std::string_view kInstallFailed = "Mod kurulumu başarısız; bu işlemde eklenen dosyalar geri alındı: ";

// The settled state of a profile: its manifest's mods and the names in its mods folder.
struct Settled {
  std::set<std::string> ids;
  std::vector<std::string> files;
  friend bool operator==(const Settled&, const Settled&) = default;
};

std::ostream& operator<<(std::ostream& out, const Settled& settled) {
  return out << "ids {" << fmt::format("{}", fmt::join(settled.ids, ", ")) << "} files {"
             << fmt::format("{}", fmt::join(settled.files, ", ")) << "}";
}

// One change of a profile's mods, between a state it starts from and the state it makes.
struct ModChange {
  std::string name;
  std::function<void()> prepare;  // brings the profile to `before`, in this process
  std::function<Status()> change;
  Settled before;
  Settled after;
};

class ModInstallWithoutHardLinks : public testing::ModsFixture {
 protected:
  ModInstallWithoutHardLinks() { fs::create_directories(data_); }

  fs::path pack_game_dir() const { return data_ / "instances" / pack_profile_.id.to_string(); }

  // After recovery, as the next start leaves it: every managed file matches its digest, no
  // staging folder is left.
  Settled settle(const fs::path& game_dir, const std::string& moment) {
    remove_pack_leftovers(data_, {fabric_profile().id, pack_profile_.id});
    settle_interrupted_mod_changes(data_);
    Settled settled;
    const auto entries = validate_mod_manifest(game_dir);
    EXPECT_TRUE(entries) << moment << ": " << entries.error().text();
    if (!entries) return settled;
    for (const InstalledModEntry& entry : *entries) {
      settled.ids.insert(entry.project_id);
      EXPECT_TRUE(verify_mod_hash(disabled_name(game_dir, entry), entry.sha512, entry.sha1)) << moment << entry.filename;
    }
    settled.files = folder_names(mods_folder(game_dir));
    for (const std::string& name : folder_names(game_dir)) EXPECT_FALSE(name.starts_with(".mods-")) << moment << name;
    EXPECT_TRUE(folder_names(data_ / ".install-staging").empty()) << moment;
    return settled;
  }

  void install_in_parent(const std::vector<std::string>& projects) {
    const ModPlan plan = resolve_mod_plan(fabric_profile(), game_dir(), projects, std::nullopt).value();
    ASSERT_TRUE(apply_mod_plan(data_, fabric_profile(), plan, cancel_, status_, no_progress_));
  }

  // The changes: each plays on the fixture's profile, or on a profile of the pack's game version.
  std::vector<ModChange> changes() {
    // Each run starts from the same folders, so that its calls come in the same order.
    const auto fresh = [this] {
      fs::remove_all(data_ / "instances");
      fs::remove_all(data_ / ".install-staging");
    };
    return {
        {"a Modrinth install",
         [this, fresh] {
           fresh();
           install_in_parent({"lantern-lib"});
           plan_ = resolve_mod_plan(fabric_profile(), game_dir(), {"glowworm-hud"}, std::nullopt).value();
         },
         [this] { return apply_mod_plan(data_, fabric_profile(), plan_, cancel_, {}, {}); },
         {{"LntrnLb1"}, {"lantern-lib-1.0.0.jar"}},
         {{"FrflyPt1", "GlwHud01", "LntrnLb1"},
          {"firefly-paths-2.0.0.jar", "glowworm-hud-1.0.0.jar", "lantern-lib-1.0.0.jar"}}},
        {"a removal with its dependency",
         [this, fresh] {
           fresh();
           install_in_parent({"firefly-paths"});
         },
         [this] { return remove_mods(game_dir(), "FrflyPt1", true); },
         {{"FrflyPt1", "LntrnLb1"}, {"firefly-paths-2.0.0.jar", "lantern-lib-1.0.0.jar"}},
         {{}, {}}},
        {"the performance pack added to a profile",
         [this, fresh] {
           fresh();
           testing::write_file(pack_game_dir() / "mods" / "mine.jar", "mine");
         },
         [this] { return add_performance_pack(data_, pack_profile_, pack_plan_, cancel_, {}); },
         {{}, {"mine.jar"}},
         {{"AANobbMI", "gvQqBUqZ", "uXXizFIs"},
          {"ferritecore-7.0.1-fabric.jar", "lithium-fabric-0.14.1.jar", "mine.jar", "sodium-fabric-0.6.1.jar"}}},
    };
  }

  // The change runs to its end on a file system without hard links, then is killed at each of
  // its calls in turn.
  void works_and_settles_after_a_kill_at_any_call(std::string_view name) {
    const testing::NoHardLinks file_system(data_, dir_ / "fat.img");
    SCOPED_TRACE(file_system.where());
    const std::vector<ModChange> all = changes();
    const auto change = std::ranges::find(all, name, &ModChange::name);
    ASSERT_NE(change, all.end()) << name;
    change->prepare();
    const WatchedRun whole = run(*change, file_system.refusals());
    ASSERT_EQ(whole.ended, 100) << whole.failure;
    ASSERT_EQ(settle(game_dir_of(*change), "to the end"), change->after);
    kill_at_each_call(*change, file_system.refusals(), whole.calls, 0, std::nullopt);
  }

  fs::path game_dir_of(const ModChange& change) const {
    return change.name.starts_with("the performance pack") ? pack_game_dir() : game_dir();
  }

  WatchedRun run(const ModChange& change, const std::vector<SyscallRefusal>& refusals,
                 const std::vector<CallAction>& actions = {}) {
    return testing::run_watched(&server_, refusals, actions, change.change);
  }

  // Kills the change at each of the calls from `first` on (a failure injected at `failing`
  // first, when given); each time the profile settles in its old or new state and goes on.
  void kill_at_each_call(const ModChange& change, const std::vector<SyscallRefusal>& refusals,
                         const std::vector<testing::WatchedCall>& calls, std::size_t first,
                         std::optional<CallAction> failing) {
    for (std::size_t at = first; at < calls.size(); ++at) {
      const std::string moment = fmt::format("{}{}, killed at call {}: {}", change.name, failing ? " failing" : "", at,
                                             testing::describe(calls[at]));
      change.prepare();
      std::vector<CallAction> actions{{at, kKillAtCall}};
      if (failing) actions.push_back(*failing);
      const WatchedRun killed = run(change, refusals, actions);
      EXPECT_EQ(killed.ended, SIGKILL) << moment << ": " << killed.failure;
      // The drive is mounted again before the next start: every file has a new number.
      testing::renumber_files(data_);
      const Settled settled = settle(game_dir_of(change), moment);
      EXPECT_TRUE(settled == change.before || settled == change.after) << moment << ": " << settled;
      if (settled == change.before) {
        const WatchedRun again = run(change, refusals);
        EXPECT_EQ(again.ended, 100) << moment << ": " << again.failure;
        EXPECT_EQ(settle(game_dir_of(change), moment), change.after) << moment;
      }
    }
  }

  const Profile pack_profile_ = fabric_profile(std::string(testing::kPerformancePackGameVersion));
  const PerformancePlan pack_plan_ = default_performance_selection(std::string(testing::kPerformancePackGameVersion)).value();
  ModPlan plan_;
};

// Each change on its own: a move by copy makes many calls to kill at, and one test for all of
// them would outlast a test's time on a busy machine.
TEST_F(ModInstallWithoutHardLinks, AnInstallWorksAndAKillAtAnyCallLeavesTheOldOrTheNewSet) {
  works_and_settles_after_a_kill_at_any_call("a Modrinth install");
}

TEST_F(ModInstallWithoutHardLinks, ARemovalWorksAndAKillAtAnyCallLeavesTheOldOrTheNewSet) {
  works_and_settles_after_a_kill_at_any_call("a removal with its dependency");
}

TEST_F(ModInstallWithoutHardLinks, ThePerformancePackWorksAndAKillAtAnyCallLeavesTheOldOrTheNewSet) {
  works_and_settles_after_a_kill_at_any_call("the performance pack added to a profile");
}

// An install that fails once its files are in the mods folder (the manifest cannot be written)
// takes them out again, and a kill at any call of that rollback settles all the same.
TEST_F(ModInstallWithoutHardLinks, AFailedInstallTakesItsMovedFilesOutAgain) {
  const testing::NoHardLinks file_system(data_, dir_ / "fat.img");
  SCOPED_TRACE(file_system.where());
  for (const ModChange& change : changes()) {
    if (change.name.starts_with("a removal")) continue;
    SCOPED_TRACE(change.name);
    change.prepare();
    const WatchedRun whole = run(change, file_system.refusals());
    ASSERT_EQ(whole.ended, 100) << whole.failure;
    // The rename that gives the profile's new manifest its name fails.
    const std::string manifest = manifest_path(game_dir_of(change)).string();
    const auto publishing = std::ranges::find_if(whole.calls, [&](const testing::WatchedCall& call) {
      return call.number == SYS_rename && call.to == manifest;
    });
    ASSERT_NE(publishing, whole.calls.end());
    const CallAction failing{static_cast<std::size_t>(publishing - whole.calls.begin()), EIO};

    change.prepare();
    const WatchedRun failed = run(change, file_system.refusals(), {failing});
    EXPECT_EQ(failed.ended, 101);
    EXPECT_TRUE(failed.failure.starts_with(kInstallFailed)) << failed.failure;
    EXPECT_EQ(settle(game_dir_of(change), "failed"), change.before);
    kill_at_each_call(change, file_system.refusals(), failed.calls, failing.index + 1, failing);
  }
}

// Every answer by which a file system says it makes no hard links (or no more for this file)
// leads to the move; none of them reaches the player.
TEST_F(ModInstallWithoutHardLinks, EveryRefusalOfAHardLinkLeadsToTheMove) {
  for (const int error : {EPERM, EOPNOTSUPP, ENOSYS, EINVAL, EMLINK}) {
    SCOPED_TRACE(std::strerror(error));
    for (const ModChange& change : changes()) {
      SCOPED_TRACE(change.name);
      change.prepare();
      const WatchedRun done = run(change, testing::hard_links_refused(error));
      EXPECT_EQ(done.ended, 100) << done.failure;
      EXPECT_EQ(settle(game_dir_of(change), change.name), change.after);
    }
  }
}

// Any other failure of link() is the install's failure, naming the file, and nothing stays.
TEST_F(ModInstallWithoutHardLinks, OtherLinkFailuresEndTheInstallNamingTheFile) {
  const ModChange install = changes().front();
  install.prepare();
  const WatchedRun refused = run(install, testing::hard_links_refused(EACCES));
  EXPECT_EQ(refused.ended, 101);
  EXPECT_TRUE(refused.failure.starts_with(std::string(kInstallFailed) + "Erişim izni yok: " + game_dir().string() +
                                          "/.mods-install-"))
      << refused.failure;
  EXPECT_TRUE(refused.failure.ends_with("/firefly-paths-2.0.0.jar")) << refused.failure;
  EXPECT_EQ(settle(game_dir(), "refused"), install.before);
}

// A player who copies a mod of the plan into the mods folder after the launcher was killed, under
// the name the plan gives it, keeps that file through the next start at whatever step of the
// install the launcher was killed: on a drive without hard links, and where hard links and the
// no-replace flag are refused, so that the files move by copy.
TEST_F(ModInstallWithoutHardLinks, APlayersCopyOfAPlannedModSurvivesAKillAtAnyCall) {
  const testing::NoHardLinks file_system(data_, dir_ / "fat.img");
  std::vector<SyscallRefusal> copying = testing::hard_links_refused(EPERM);
  copying.push_back({SYS_renameat2, EINVAL, std::pair{4U, RENAME_NOREPLACE}});
  const ModChange install = changes().front();
  for (const auto& [where, refusals] : {std::pair{file_system.where(), file_system.refusals()},
                                        std::pair{std::string("links and the no-replace flag refused"), copying}}) {
    SCOPED_TRACE(where);
    install.prepare();
    const WatchedRun whole = run(install, refusals);
    ASSERT_EQ(whole.ended, 100) << whole.failure;
    ASSERT_EQ(settle(game_dir(), "to the end"), install.after);
    std::map<std::string, std::string> planned;
    for (const InstalledModEntry& entry : plan_.entries) {
      planned[entry.filename] = testing::read_file_text(mods_dir() / entry.filename);
    }
    for (std::size_t at = 0; at < whole.calls.size(); ++at) {
      const std::string moment = fmt::format("killed at call {}: {}", at, testing::describe(whole.calls[at]));
      install.prepare();
      const WatchedRun killed = run(install, refusals, {{at, kKillAtCall}});
      EXPECT_EQ(killed.ended, SIGKILL) << moment << ": " << killed.failure;
      std::map<std::string, platform::FileIdentity> players;
      for (const auto& [name, bytes] : planned) {
        if (fs::exists(fs::symlink_status(mods_dir() / name))) continue;
        testing::write_file(mods_dir() / name, bytes);
        players[name] = platform::regular_file_identity(mods_dir() / name).value();
      }
      settle(game_dir(), moment);
      for (const auto& [name, identity] : players) {
        EXPECT_EQ(platform::regular_file_identity(mods_dir() / name), identity) << moment << ": " << name;
        EXPECT_EQ(testing::read_file_text(mods_dir() / name), planned[name]) << moment << ": " << name;
      }
    }
  }
}

// A file that a player puts under a planned name while the install downloads is never replaced:
// the move refuses the taken name as the link does, and the install is undone.
TEST_F(ModInstallWithoutHardLinks, AFileThatAppearsUnderAPlannedNameIsKept) {
  const ModChange install = changes().front();
  install.prepare();
  const fs::path players = mods_dir() / "glowworm-hud-1.0.0.jar";
  const WatchedRun refused = testing::run_watched(&server_, testing::hard_links_refused(EPERM), {}, [&] {
    const ModStatusCallback status = [&](const std::string& text) {
      if (text.ends_with("glowworm-hud-1.0.0.jar")) testing::write_file(players, "the player's own");
    };
    return apply_mod_plan(data_, fabric_profile(), plan_, cancel_, status, {});
  });
  EXPECT_EQ(refused.ended, 101);
  EXPECT_TRUE(refused.failure.starts_with(kInstallFailed)) << refused.failure;
  EXPECT_TRUE(refused.failure.ends_with(players.string())) << refused.failure;
  EXPECT_EQ(testing::read_file_text(players), "the player's own");
  fs::remove(players);
  EXPECT_EQ(settle(game_dir(), "refused"), install.before);
}

}  // namespace
}  // namespace zenvar

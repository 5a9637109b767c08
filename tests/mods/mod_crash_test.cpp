// A launcher killed in the middle of an install, a removal or a switch of a mod, or one whose disk
// fills up, must leave a mods folder and a manifest that agree: the old set of mods or the new
// one, never a mixture. The change runs in a child process, which is killed at chosen moments.

#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "mods/mod_apply.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_removal.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_plan_resolution.h"
#include "mods/mod_recovery.h"
#include "mods/performance_install.h"
#include "mods/performance_pack.h"
#include "foundation/path_claims.h"
#include "profiles/profile_folders.h"
#include "mods_fixture.h"
#include "support/call_watch.h"
#include "support/single_threaded_fork.h"
#include "support/syscall_refusal.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;

// What the child does before it applies the plan.
using ChildSetup = std::function<void(ModStatusCallback& status)>;

// Kills the child once the mods folder has seen that many new names (links of the commit).
void kill_after_created_names(const fs::path& folder, int count) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) ::_exit(3);
  std::thread([watch, count] {
    alignas(inotify_event) char buffer[4096];
    int seen = 0;
    for (;;) {
      const ssize_t read = ::read(watch, buffer, sizeof buffer);
      if (read <= 0) continue;
      for (char* at = buffer; at < buffer + read;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (++seen >= count) ::raise(SIGKILL);
        at += sizeof(inotify_event) + event->len;
      }
    }
  }).detach();
}

class ModCrashTest : public testing::ModsFixture {
 protected:
  // The set of mod files and manifest ids after a settled run.
  struct Settled {
    std::set<std::string> files;
    std::set<std::string> ids;
  };

  // Runs the apply in a child; returns how the child ended (a signal number, or 100 + exit code).
  int apply_in_child(const ModPlan& plan, const ChildSetup& setup) {
    const int wait_status = testing::run_child_served_by(server_, [&] {
      ModStatusCallback status = [](const std::string&) {};
      setup(status);
      const std::atomic<bool> never{false};
      const Status applied = apply_mod_plan(data_, fabric_profile(), plan, never, status, {});
      ::_exit(applied ? 0 : 1);
    });
    if (wait_status < 0) return -1;
    return WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 100 + WEXITSTATUS(wait_status);
  }

  Settled settle() {
    const auto entries = settled_mod_manifest(game_dir()).value();
    Settled settled;
    for (const InstalledModEntry& entry : entries) {
      settled.ids.insert(entry.project_id);
      EXPECT_TRUE(verify_mod_hash(disabled_name(game_dir(), entry), entry.sha512, entry.sha1)) << entry.filename;
    }
    for (const std::string& name : mods_names()) settled.files.insert(name);
    for (const std::string& name : folder_names(game_dir())) EXPECT_FALSE(name.starts_with(".mods-")) << name;
    return settled;
  }
};

TEST_F(ModCrashTest, AKilledOrFailedApplyLeavesTheOldOrTheNewSet) {
  const ModPlan first = resolve_mod_plan(fabric_profile(), game_dir(), {"lantern-lib"}, std::nullopt).value();
  ASSERT_TRUE(apply_mod_plan(data_, fabric_profile(), first, cancel_, status_, no_progress_));
  const Settled old_set{{"lantern-lib-1.0.0.jar"}, {"LntrnLb1"}};
  const Settled new_set{{"firefly-paths-2.0.0.jar", "glowworm-hud-1.0.0.jar", "lantern-lib-1.0.0.jar"},
                        {"FrflyPt1", "GlwHud01", "LntrnLb1"}};
  const struct {
    std::string moment;
    ChildSetup setup;
    bool may_finish;
  } moments[] = {
      {"before the second download",
       [](ModStatusCallback& status) {
         status = [](const std::string& text) {
           if (text.ends_with("glowworm-hud-1.0.0.jar")) ::raise(SIGKILL);
         };
       },
       false},
      {"after the first link", [this](ModStatusCallback&) { kill_after_created_names(mods_dir(), 1); }, true},
      {"after the second link", [this](ModStatusCallback&) { kill_after_created_names(mods_dir(), 2); }, true},
      {"while the manifest is replaced", [this](ModStatusCallback&) { kill_after_created_names(game_dir(), 2); }, true},
      {"a full disk",
       [](ModStatusCallback&) {
         ::signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{100 * 1024, 100 * 1024};
         ::setrlimit(RLIMIT_FSIZE, &limit);
       },
       false},
  };
  for (const auto& moment : moments) {
    const ModPlan plan = resolve_mod_plan(fabric_profile(), game_dir(), {"glowworm-hud"}, std::nullopt).value();
    const int ended = apply_in_child(plan, moment.setup);
    const Settled settled = settle();
    if (settled.ids == new_set.ids) {
      EXPECT_TRUE(moment.may_finish) << moment.moment;
      EXPECT_EQ(settled.files, new_set.files) << moment.moment;
      ASSERT_TRUE(remove_mods(game_dir(), "GlwHud01", false)) << moment.moment;
      ASSERT_TRUE(remove_mods(game_dir(), "FrflyPt1", false)) << moment.moment;
    } else {
      EXPECT_EQ(settled.ids, old_set.ids) << moment.moment << " ended " << ended;
      EXPECT_EQ(settled.files, old_set.files) << moment.moment;
      EXPECT_NE(ended, 100) << moment.moment;  // an install that reported success left the new set
    }
  }
}

// Runs the change in a child that the kernel kills when it makes the system call (none: never),
// with the fakes serving it; gives the signal that ended the child, or 100 + its exit code.
int change_killed_at(testing::FakeHttpsServer& server, std::optional<long> call,
                     const std::function<Status()>& change) {
  const int wait_status = testing::run_child_served_by(server, [&] {
    // The server's threads, started before the filter, are not bound by it.
    if (call && !testing::refuse_syscalls({{*call, testing::kKillAtCall, {}}})) ::_exit(2);
    ::_exit(change() ? 0 : 1);
  });
  if (wait_status < 0) return -1;
  return WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 100 + WEXITSTATUS(wait_status);
}

class ModSwitchCrashTest : public testing::ModsFixture {
 protected:
  // The manifest's mods by project, with whether each is enabled; its file names must be exactly
  // the mods folder's, and every file must still match its digest.
  std::map<std::string, bool> settled_state(const std::string& moment) {
    const auto entries = settled_mod_manifest(game_dir());
    EXPECT_TRUE(entries) << moment << ": " << entries.error().text();
    if (!entries) return {};
    std::map<std::string, bool> state;
    std::vector<std::string> named;
    for (const InstalledModEntry& entry : *entries) {
      state[entry.project_id] = entry.enabled;
      named.push_back(disabled_name(game_dir(), entry).filename().string());
      EXPECT_TRUE(verify_mod_hash(disabled_name(game_dir(), entry), entry.sha512, entry.sha1)) << moment;
    }
    std::ranges::sort(named);
    EXPECT_EQ(mods_names(), named) << moment;
    for (const std::string& name : folder_names(game_dir())) EXPECT_FALSE(name.starts_with(".mods-")) << moment << name;
    return state;
  }

  // Every mod operation works on what the killed change left.
  void expect_usable(const std::string& moment) {
    const auto state = settled_state(moment);
    if (state.contains("FrflyPt1")) {
      EXPECT_TRUE(set_mod_enabled(game_dir(), "FrflyPt1", false)) << moment;
      EXPECT_TRUE(set_mod_enabled(game_dir(), "FrflyPt1", true)) << moment;
    }
    const auto planned = resolve_mod_plan(fabric_profile(), game_dir(), {"glowworm-hud"}, std::nullopt);
    EXPECT_TRUE(planned) << moment << ": " << planned.error().text();
    if (state.contains("FrflyPt1")) {
      EXPECT_TRUE(remove_mods(game_dir(), "FrflyPt1", true)) << moment;
    }
    settled_state(moment);
  }

  void install_firefly() {
    const ModPlan plan = resolve_mod_plan(fabric_profile(), game_dir(), {"firefly-paths"}, std::nullopt).value();
    ASSERT_TRUE(apply_mod_plan(data_, fabric_profile(), plan, cancel_, status_, no_progress_));
  }
};

TEST_F(ModSwitchCrashTest, AKilledSwitchOrRemovalLeavesTheOldOrTheNewStateAndAUsableProfile) {
  using State = std::map<std::string, bool>;
  const State enabled{{"FrflyPt1", true}, {"LntrnLb1", true}};
  const State disabled{{"FrflyPt1", false}, {"LntrnLb1", true}};
  const State removed{};
  const auto disable = [this] { return set_mod_enabled(game_dir(), "FrflyPt1", false); };
  const auto enable = [this] { return set_mod_enabled(game_dir(), "FrflyPt1", true); };
  const auto remove = [this] { return remove_mods(game_dir(), "FrflyPt1", true); };
  const struct {
    std::string moment;
    bool start_disabled;
    std::function<Status()> change;
    std::optional<long> call;
    State before;
    State after;
  } moments[] = {
      {"disable, before the new name", false, disable, SYS_link, enabled, disabled},
      {"disable, before the manifest", false, disable, SYS_rename, enabled, disabled},
      {"disable, before the old name goes", false, disable, SYS_unlink, enabled, disabled},
      {"disable, to the end", false, disable, std::nullopt, enabled, disabled},
      {"enable, before the new name", true, enable, SYS_link, disabled, enabled},
      {"enable, before the manifest", true, enable, SYS_rename, disabled, enabled},
      {"enable, before the old name goes", true, enable, SYS_unlink, disabled, enabled},
      {"remove, before the staging folder", false, remove, SYS_mkdir, enabled, removed},
      {"remove, before the first move", false, remove, SYS_renameat2, enabled, removed},
      {"remove, before the manifest", false, remove, SYS_rename, enabled, removed},
      {"remove, before the files are deleted", false, remove, SYS_unlink, enabled, removed},
      {"remove, before the staging folder goes", false, remove, SYS_rmdir, enabled, removed},
      {"remove, to the end", false, remove, std::nullopt, enabled, removed},
  };
  for (const auto& moment : moments) {
    install_firefly();
    if (moment.start_disabled) {
      ASSERT_TRUE(set_mod_enabled(game_dir(), "FrflyPt1", false));
    }
    const int ended = change_killed_at(server_, moment.call, moment.change);
    EXPECT_EQ(ended, moment.call ? SIGSYS : 100) << moment.moment;
    const State state = settled_state(moment.moment);
    EXPECT_TRUE(state == moment.before || state == moment.after) << moment.moment;
    if (!moment.call) {
      EXPECT_EQ(state, moment.after) << moment.moment;
    }
    expect_usable(moment.moment);
  }
}

// The state an earlier launcher left when it was stopped between renaming a mod and writing the
// manifest: the manifest names the file under the other of its two names.
TEST_F(ModSwitchCrashTest, AModFoundUnderItsOtherNameTakesTheManifestsNameAgain) {
  for (const bool manifest_enabled : {true, false}) {
    install_firefly();
    if (!manifest_enabled) {
      ASSERT_TRUE(set_mod_enabled(game_dir(), "FrflyPt1", false));
    }
    const fs::path named = mods_dir() / (manifest_enabled ? "firefly-paths-2.0.0.jar" : "firefly-paths-2.0.0.jar.disabled");
    const fs::path other = mods_dir() / (manifest_enabled ? "firefly-paths-2.0.0.jar.disabled" : "firefly-paths-2.0.0.jar");
    fs::rename(named, other);
    // Planning checks every installed file first.
    const auto planned = resolve_mod_plan(fabric_profile(), game_dir(), {"lantern-lib"}, std::nullopt);
    EXPECT_TRUE(planned) << planned.error().text();
    EXPECT_TRUE(fs::exists(named));
    EXPECT_FALSE(fs::exists(other));
    expect_usable(manifest_enabled ? "listed as enabled" : "listed as disabled");
  }
  // A file under the other name that is not the mod any more is left alone.
  install_firefly();
  fs::remove(mods_dir() / "firefly-paths-2.0.0.jar");
  testing::write_file(mods_dir() / "firefly-paths-2.0.0.jar.disabled", "someone else's");
  EXPECT_FALSE(set_mod_enabled(game_dir(), "FrflyPt1", false));
  EXPECT_EQ(testing::read_file_text(mods_dir() / "firefly-paths-2.0.0.jar.disabled"), "someone else's");
}

// A moment to kill a change at: the system call it is about to make, or none (it runs to its end).
struct KillMoment {
  std::string moment;
  std::optional<long> call;
};

class PackCrashTest : public testing::ModsFixture {
 protected:
  PackCrashTest() { fs::create_directories(data_); }

  fs::path instance(const Profile& profile) const { return data_ / "instances" / profile.id.to_string(); }
  std::vector<std::string> staging_names() const { return folder_names(data_ / ".install-staging"); }

  const std::string version_{testing::kPerformancePackGameVersion};
  const PerformancePlan plan_ = default_performance_selection(version_).value();
  const std::vector<std::string> pack_files_{"ferritecore-7.0.1-fabric.jar", "lithium-fabric-0.14.1.jar",
                                             "sodium-fabric-0.6.1.jar"};
};

// A pack install killed at any of its steps, or one whose new profile was never recorded, leaves
// staging or a profile folder that nothing lists, each carrying the install's record; the next
// pack install starts by removing them, and installs again.
TEST_F(PackCrashTest, WhatAKilledPackInstallLeftGoesAtTheNextOne) {
  const Profile fresh = fabric_profile(version_);
  const auto install = [&] { return install_performance_pack(data_, fresh, plan_, cancel_, {}); };
  const testing::WatchedRun whole = testing::run_watched(&server_, {}, {}, install);
  ASSERT_EQ(whole.ended, 100) << whole.failure;
  ASSERT_FALSE(whole.calls.empty());
  ASSERT_TRUE(staging_names().empty());
  for (std::size_t at = 0; at <= whole.calls.size(); ++at) {
    // Each run starts from the same folders, so that its calls come in the same order.
    fs::remove_all(data_ / "instances");
    fs::remove_all(data_ / ".install-staging");
    const bool killed = at < whole.calls.size();
    const std::string moment = killed ? "killed at call " + std::to_string(at) + ": " + testing::describe(whole.calls[at])
                                      : std::string("the profile never recorded");
    const testing::WatchedRun run =
        testing::run_watched(&server_, {}, killed ? std::vector<testing::CallAction>{{at, testing::kKillAtCall}}
                                                  : std::vector<testing::CallAction>{},
                             install);
    EXPECT_EQ(run.ended, killed ? SIGKILL : 100) << moment;
    remove_pack_leftovers(data_, {});
    EXPECT_TRUE(staging_names().empty()) << moment;
    EXPECT_TRUE(folder_names(data_ / "instances").empty()) << moment;
    const Status again = install();
    EXPECT_TRUE(again) << moment << ": " << again.error().text();
    EXPECT_EQ(folder_names(instance(fresh) / "mods"), pack_files_) << moment;
  }
}

TEST_F(PackCrashTest, AKilledAdditionToAProfileLeavesItsOldOrNewModsAndNothingElse) {
  const Profile target = fabric_profile(version_);
  const KillMoment moments[] = {
      {"before the staging folder moves", SYS_renameat2},
      {"before the first link", SYS_link},
      {"before the staged files are deleted", SYS_unlink},
      {"before the staging folder goes", SYS_rmdir},
      {"to the end", std::nullopt},
  };
  for (const auto& moment : moments) {
    testing::write_file(instance(target) / "mods" / "mine.jar", "mine");
    const int ended =
        change_killed_at(server_, moment.call, [&] { return add_performance_pack(data_, target, plan_, cancel_, {}); });
    EXPECT_EQ(ended, moment.call ? SIGSYS : 100) << moment.moment;
    remove_pack_leftovers(data_, {target.id});
    EXPECT_TRUE(staging_names().empty()) << moment.moment;
    EXPECT_EQ(folder_names(data_ / "instances"), std::vector<std::string>{target.id.to_string()}) << moment.moment;
    const auto entries = settled_mod_manifest(instance(target)).value();
    std::vector<std::string> expected{"mine.jar"};
    if (!entries.empty()) expected = {"ferritecore-7.0.1-fabric.jar", "lithium-fabric-0.14.1.jar", "mine.jar", "sodium-fabric-0.6.1.jar"};
    EXPECT_TRUE(entries.empty() || entries.size() == 3u) << moment.moment;
    EXPECT_EQ(folder_names(instance(target) / "mods"), expected) << moment.moment;
    for (const std::string& name : folder_names(instance(target))) EXPECT_FALSE(name.starts_with(".mods-")) << moment.moment;

    const Status again = add_performance_pack(data_, target, plan_, cancel_, {});
    EXPECT_TRUE(again) << moment.moment << ": " << again.error().text();
    EXPECT_EQ(validate_mod_manifest(instance(target))->size(), 3u) << moment.moment;
    fs::remove_all(instance(target));
  }
}

// Only a folder that carries a pack install's record goes: a player's old profile folder that left
// the list stays with its mods, whatever it holds, and so does one that became a profile, which
// loses only the record; a link at the staging area's name is not followed.
TEST_F(PackCrashTest, TheLeftoverCleanUpKeepsWhatIsNotAPackInstallsOwn) {
  const auto folder = [&](const std::string& name) { return data_ / "instances" / name; };
  const auto record = [&](const fs::path& at) {
    testing::write_file(at / ".zenvarlauncher-pack-install", at.filename().string());
  };
  const std::string listed = Uuid::random_v4().to_string();
  const std::string played = Uuid::random_v4().to_string();
  const std::string marked = Uuid::random_v4().to_string();
  const std::string left = Uuid::random_v4().to_string();
  const std::string leftover = Uuid::random_v4().to_string();
  const std::string forged = Uuid::random_v4().to_string();
  for (const std::string& name : {listed, played, marked, left, leftover, forged, std::string("not-a-profile")}) {
    testing::write_file(folder(name) / "mods" / "sodium.jar", "jar");
  }
  for (const std::string& name : {listed, played, marked, leftover}) record(folder(name));
  testing::write_file(folder(played) / "saves" / "World" / "level.dat", "a world");
  testing::write_file(folder(marked) / kProfileMarkerName, "{}");
  // A player's old profile folder: only mods, no marker, no record.
  fs::create_directories(folder(left) / "config");
  testing::write_file(folder(left) / ".zenvarlauncher-mods.json", "[]");
  // A record whose bytes are not the launcher's.
  testing::write_file(folder(forged) / ".zenvarlauncher-pack-install", "some other text");
  const std::string running = Uuid::random_v4().to_string();
  const std::string stopped = Uuid::random_v4().to_string();
  for (const std::string& name : {running, stopped, std::string("players")}) {
    testing::write_file(data_ / ".install-staging" / name / "mods" / "x.part", "x");
  }
  record(data_ / ".install-staging" / running);
  record(data_ / ".install-staging" / stopped);
  {
    const PathClaim held = claim_path(data_ / ".install-staging" / running);
    remove_pack_leftovers(data_, {Uuid::parse(listed).value()});
  }
  std::vector<std::string> staged{running, "players"};
  std::ranges::sort(staged);
  EXPECT_EQ(staging_names(), staged);
  std::vector<std::string> kept{listed, played, marked, left, forged, "not-a-profile"};
  std::ranges::sort(kept);
  EXPECT_EQ(folder_names(data_ / "instances"), kept);
  for (const std::string& name : {listed, played, marked, left, forged}) {
    EXPECT_EQ(testing::read_file_text(folder(name) / "mods" / "sodium.jar"), "jar") << name;
  }
  EXPECT_FALSE(fs::exists(folder(listed) / ".zenvarlauncher-pack-install"));
  EXPECT_FALSE(fs::exists(folder(marked) / ".zenvarlauncher-pack-install"));
  EXPECT_EQ(testing::read_file_text(folder(played) / "saves" / "World" / "level.dat"), "a world");

  // The staging area as a link to a folder of the player's: nothing there is touched, and a pack
  // install refuses it.
  fs::remove_all(data_ / ".install-staging");
  const fs::path elsewhere = dir_ / "elsewhere";
  testing::write_file(elsewhere / stopped / "mods" / "x.part", "x");
  record(elsewhere / stopped);
  fs::create_directory_symlink(elsewhere, data_ / ".install-staging");
  remove_pack_leftovers(data_, {});
  EXPECT_EQ(testing::read_file_text(elsewhere / stopped / "mods" / "x.part"), "x");
  const Status refused = install_performance_pack(data_, fabric_profile(version_), plan_, cancel_, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Bağlantı dosyası veya klasörü reddedildi.");
  EXPECT_EQ(folder_names(elsewhere), std::vector<std::string>{stopped});
}

}  // namespace
}  // namespace zenvar

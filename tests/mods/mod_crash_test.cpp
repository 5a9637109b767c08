// A launcher killed in the middle of an install, or one whose disk fills up, must leave a mods
// folder and a manifest that agree: the old set of mods or the new one, never a mixture. The
// install runs in a child process, which is killed at chosen moments.

#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "mods/mod_apply.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_removal.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_plan_resolution.h"
#include "mods/mod_recovery.h"
#include "mods_fixture.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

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
    const pid_t child = ::fork();
    if (child == 0) {
      ModStatusCallback status = [](const std::string&) {};
      setup(status);
      const std::atomic<bool> never{false};
      const Status applied = apply_mod_plan(data_, fabric_profile(), plan, never, status, {});
      ::_exit(applied ? 0 : 1);
    }
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    return WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 100 + WEXITSTATUS(wait_status);
  }

  Settled settle() {
    const auto entries = validate_mod_manifest(game_dir()).value();
    {
      const auto lock = lock_mod_manifests();
      EXPECT_TRUE(recover_interrupted_mod_changes(game_dir(), entries));
    }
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

}  // namespace
}  // namespace zenvar

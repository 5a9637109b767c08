// Switching a mod off and on where the file system makes no hard links (a data folder on a FAT32
// or exFAT drive): the switch still works, by a rename, and a launcher killed at any of its system
// calls leaves a mods folder and a manifest that agree once recovery has run, in the old state or
// the new one. The changes run in child processes, killed at chosen calls.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "mods/mod_file_checks.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_recovery.h"
#include "mods/mod_removal.h"
#include "mods_fixture.h"
#include "support/single_threaded_fork.h"
#include "support/syscall_refusal.h"
#include "support/temp_dir.h"

extern char** environ;

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::SyscallRefusal;
using testing::TempDir;

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

// Runs a program of the system from this thread (whose mount namespace it shares) and gives
// whether it exited with 0; its output is not kept.
bool run_program(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A folder whose file system makes no hard links: a FAT file system mounted over it when this
// machine can mount one (as root, with mkfs.fat, a loop device and the vfat driver), in a mount
// namespace of this thread's own that ends with the process; else the folder as it is, with the
// kernel refusing every hard link in the children that change it, as FAT does (EPERM).
class NoHardLinks {
 public:
  NoHardLinks(const fs::path& folder, const fs::path& image) : folder_(folder) {
    if (const std::optional<std::string> refused = mount_fat(image)) {
      where_ = "hard links refused (" + *refused + ")";
    } else {
      mounted_ = true;
      where_ = "a FAT file system";
    }
  }
  ~NoHardLinks() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  NoHardLinks(const NoHardLinks&) = delete;
  NoHardLinks& operator=(const NoHardLinks&) = delete;

  // The refusals of a child that changes the folder.
  std::vector<SyscallRefusal> refusals() const {
    if (mounted_) return {};
    return {{SYS_link, EPERM, {}}, {SYS_linkat, EPERM, {}}};
  }
  const std::string& where() const { return where_; }

 private:
  // Why no FAT file system could be mounted, or nothing once it is.
  std::optional<std::string> mount_fat(const fs::path& image) {
    if (::geteuid() != 0) return "not root";
    const fs::path mkfs = fs::exists("/usr/sbin/mkfs.fat") ? "/usr/sbin/mkfs.fat" : "/sbin/mkfs.fat";
    if (!fs::exists(mkfs)) return "no mkfs.fat";
    std::ofstream(image).close();
    fs::resize_file(image, 32 << 20);
    if (!run_program({mkfs.string(), image.string()})) return "mkfs.fat failed";
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return "no mount namespace";
    }
    if (!run_program({"/usr/bin/mount", "-t", "vfat", "-o", "loop", image.string(), folder_.string()})) {
      return "no vfat mount";
    }
    return std::nullopt;
  }

  fs::path folder_;
  bool mounted_ = false;
  std::string where_;
};

constexpr std::string_view kProject = "FrflyPt1";
constexpr std::string_view kFileName = "firefly-paths-2.0.0.jar";
const std::string kJar = "firefly paths, version 2.0.0";

// Runs the change in a child with the refusals, killed by the kernel at the call (none: never);
// gives the signal that ended it, or 100 + its exit code.
int change_in_child(std::vector<SyscallRefusal> refusals, std::optional<long> kill_at,
                    const std::function<Status()>& change) {
  if (kill_at) refusals.push_back({*kill_at, testing::kKillAtCall, {}});
  const pid_t child = testing::fork_single_threaded();
  if (child == 0) {
    if (!refusals.empty() && !testing::refuse_syscalls(refusals)) ::_exit(2);
    ::_exit(change() ? 0 : 1);
  }
  if (child < 0) return -1;
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 100 + WEXITSTATUS(status);
}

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
    EXPECT_EQ(names_in(game_ / "mods"),
              std::vector<std::string>{disabled_name(game_, entry).filename().string()})
        << moment;
    EXPECT_TRUE(verify_mod_hash(disabled_name(game_, entry), entry.sha512, entry.sha1)) << moment;
    return entry.enabled;
  }

  Status switch_to(bool enabled) { return set_mod_enabled(game_, std::string(kProject), enabled); }

  TempDir dir_;
  const fs::path game_ = dir_ / "game";
};

TEST_F(ModSwitchWithoutHardLinks, SwitchesAndAKillAtAnyCallLeavesTheOldOrTheNewState) {
  const NoHardLinks file_system(game_, dir_ / "fat.img");
  SCOPED_TRACE(file_system.where());
  const struct {
    std::string moment;
    bool enable;
    std::optional<long> kill_at;
  } moments[] = {
      {"disable, before the rename", false, SYS_renameat2},
      {"disable, before the manifest is synced", false, SYS_fsync},
      {"disable, before the manifest takes its name", false, SYS_rename},
      {"disable, to the end", false, std::nullopt},
      {"enable, before the rename", true, SYS_renameat2},
      {"enable, before the manifest is synced", true, SYS_fsync},
      {"enable, before the manifest takes its name", true, SYS_rename},
      {"enable, to the end", true, std::nullopt},
  };
  for (const auto& moment : moments) {
    start_with(!moment.enable);
    const int ended = change_in_child(file_system.refusals(), moment.kill_at, [&] { return switch_to(moment.enable); });
    EXPECT_EQ(ended, moment.kill_at ? SIGSYS : 100) << moment.moment;
    const std::optional<bool> state = settled(moment.moment);
    ASSERT_TRUE(state) << moment.moment;
    if (!moment.kill_at) {
      EXPECT_EQ(*state, moment.enable) << moment.moment;
    }
    // The profile goes on: the mod switches back and forth on the same file system.
    for (const bool enabled : {!*state, *state}) {
      EXPECT_EQ(change_in_child(file_system.refusals(), std::nullopt, [&] { return switch_to(enabled); }), 100)
          << moment.moment;
      EXPECT_EQ(settled(moment.moment), enabled) << moment.moment;
    }
  }
}

// Only the refusals of a file system without hard links lead to the rename; any other failure of
// link() ends the switch with the file it concerns, and nothing changes.
TEST_F(ModSwitchWithoutHardLinks, OtherLinkFailuresNameTheFileAndChangeNothing) {
  start_with(true);
  const std::string before = testing::read_file_text(manifest_path(game_));
  const pid_t child = testing::fork_single_threaded();
  if (child == 0) {
    if (!testing::refuse_syscalls({{SYS_link, EACCES, {}}, {SYS_linkat, EACCES, {}}})) ::_exit(2);
    const Status switched = switch_to(false);
    const std::string expected = "Erişim izni yok: " + (game_ / "mods" / kFileName).string();
    ::_exit(!switched && switched.error().text() == expected ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(testing::read_file_text(manifest_path(game_)), before);
  EXPECT_EQ(names_in(game_ / "mods"), std::vector<std::string>{std::string(kFileName)});
}

}  // namespace
}  // namespace zenvar

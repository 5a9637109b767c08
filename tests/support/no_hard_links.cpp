#include "support/no_hard_links.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace zenvar::testing {
namespace {

namespace fs = std::filesystem;

constexpr long kFuseMagic = 0x65735546;
// How long the FUSE driver may take to mount its image.
constexpr auto kMountPatience = std::chrono::seconds(10);

// Starts a program of the system from this thread (whose mount namespace it shares), its output
// written to `output` or dropped; gives its id, or -1.
pid_t start_program(const std::vector<std::string>& arguments, const fs::path& output = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? child : -1;
}

bool exited_with_zero(pid_t child) {
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool run_program(const std::vector<std::string>& arguments) { return exited_with_zero(start_program(arguments)); }

fs::path system_program(const std::string& name) {
  for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
    if (fs::exists(folder + name)) return folder + name;
  }
  return {};
}

bool is_fuse_mount(const fs::path& folder) {
  struct statfs info {};
  return ::statfs(folder.c_str(), &info) == 0 && info.f_type == kFuseMagic;
}

}  // namespace

std::vector<SyscallRefusal> hard_links_refused(int error) { return {{SYS_link, error, {}}, {SYS_linkat, error, {}}}; }

NoHardLinks::NoHardLinks(const fs::path& folder, const fs::path& image, int refused)
    : folder_(folder), refused_(refused) {
  if (const std::optional<std::string> refusal = mount_fat(image)) {
    where_ = "hard links refused (" + *refusal + ")";
  } else {
    mounted_ = true;
  }
}

NoHardLinks::~NoHardLinks() {
  if (mounted_) {
    const bool unmounted = ::umount2(folder_.c_str(), 0) == 0 || ::umount2(folder_.c_str(), MNT_DETACH) == 0;
    if (fuse_driver_ > 0) {
      // Unmounted, the driver ends by itself; else it is ended here.
      if (!unmounted) ::kill(fuse_driver_, SIGTERM);
      ::waitpid(fuse_driver_, nullptr, 0);
    }
  }
  // A loop device still held is detached when its last user lets go.
  if (!loop_device_.empty()) run_program({system_program("losetup").string(), "--detach", loop_device_});
}

std::vector<SyscallRefusal> NoHardLinks::refusals() const {
  if (mounted_) return {};
  return hard_links_refused(refused_);
}

// Why no FAT file system could be mounted, or nothing once it is.
std::optional<std::string> NoHardLinks::mount_fat(const fs::path& image) {
  if (::geteuid() != 0) return "not root";
  const fs::path mkfs = system_program("mkfs.fat");
  if (mkfs.empty()) return "no mkfs.fat";
  std::ofstream(image).close();
  fs::resize_file(image, 64 << 20);
  if (!run_program({mkfs.string(), image.string()})) return "mkfs.fat failed";
  fs::create_directories(folder_);
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return "no mount namespace";
  }
  if (run_program({"/usr/bin/mount", "-t", "vfat", "-o", "loop", image.string(), folder_.string()})) {
    where_ = "a FAT file system (vfat)";
    return std::nullopt;
  }
  return mount_fuse_exfat(image);
}

std::optional<std::string> NoHardLinks::mount_fuse_exfat(const fs::path& image) {
  const fs::path mkfs = system_program("mkfs.exfat");
  const fs::path driver = system_program("mount.exfat-fuse");
  const fs::path losetup = system_program("losetup");
  if (mkfs.empty() || driver.empty() || losetup.empty()) return "no vfat mount, no exFAT tools";
  if (!fs::exists("/dev/fuse")) return "no vfat mount, no /dev/fuse";
  if (!run_program({mkfs.string(), image.string()})) return "no vfat mount, mkfs.exfat failed";
  // The driver wants a block device: the image's loop device, detached once the driver lets go.
  const fs::path device_name = folder_.parent_path() / (folder_.filename().string() + ".device");
  const pid_t attaching = start_program({losetup.string(), "--find", "--show", image.string()}, device_name);
  if (!exited_with_zero(attaching)) return "no vfat mount, no loop device";
  std::ifstream(device_name) >> loop_device_;
  // In the foreground (its debug mode), so that its id is known and it is waited for.
  fuse_driver_ = start_program({driver.string(), "-d", loop_device_, folder_.string()});
  if (fuse_driver_ < 0) return "mount.exfat-fuse could not start";
  const auto deadline = std::chrono::steady_clock::now() + kMountPatience;
  while (!is_fuse_mount(folder_)) {
    if (::waitpid(fuse_driver_, nullptr, WNOHANG) == fuse_driver_) {
      fuse_driver_ = -1;
      return "mount.exfat-fuse ended without mounting";
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(fuse_driver_, SIGTERM);
      ::waitpid(fuse_driver_, nullptr, 0);
      fuse_driver_ = -1;
      return "mount.exfat-fuse did not mount in time";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  where_ = "an exFAT file system (FUSE)";
  return std::nullopt;
}

}  // namespace zenvar::testing

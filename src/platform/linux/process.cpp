#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace zenvar::platform {
namespace {

constexpr const char* kNullDevice = "/dev/null";

// The child's file set-up: the actions are applied in the child, in the order they were added.
class FileActions {
 public:
  FileActions() {
    error_ = ::posix_spawn_file_actions_init(&actions_);
    initialised_ = error_ == 0;
  }
  ~FileActions() {
    if (initialised_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  // After a failure, later actions are not added; error() keeps the first one.
  void open(int fd, const char* path, int flags) {
    if (error_ == 0) error_ = ::posix_spawn_file_actions_addopen(&actions_, fd, path, flags, 0);
  }
  // Closes every descriptor from `lowest` up, whatever the flags it was opened with.
  void close_from(int lowest) {
    if (error_ == 0) error_ = ::posix_spawn_file_actions_addclosefrom_np(&actions_, lowest);
  }

  // The first failure of setting up, or 0.
  int error() const { return error_; }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  int error_ = 0;
  bool initialised_ = false;
};

// The child's process attributes: a clean signal state whatever this thread has blocked or
// ignored, and a session of its own.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    error_ = ::posix_spawnattr_init(&attributes_);
    initialised_ = error_ == 0;
    if (!initialised_) return;
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t all;
    sigfillset(&all);
    const short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID;
    keep(::posix_spawnattr_setsigmask(&attributes_, &empty));
    keep(::posix_spawnattr_setsigdefault(&attributes_, &all));
    keep(::posix_spawnattr_setflags(&attributes_, flags));
  }
  ~SpawnAttributes() {
    if (initialised_) ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // The first failure of setting up, or 0.
  int error() const { return error_; }
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  void keep(int result) {
    if (error_ == 0) error_ = result;
  }

  posix_spawnattr_t attributes_{};
  int error_ = 0;
  bool initialised_ = false;
};

// argv for the program: its path first, then the arguments, then the terminating null.
std::vector<char*> argument_vector(const std::filesystem::path& program, std::span<const std::string> arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Collects the child's exit on a small background thread. Should no thread be available, the
// child still runs; it is then collected only when the launcher itself ends.
void reap_in_background(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
}

}  // namespace

Result<ProcessId> spawn_detached(const std::filesystem::path& program, std::span<const std::string> arguments) {
  if (!program.is_absolute()) return std::unexpected(Error::from_errno(EINVAL));

  FileActions files;
  files.open(STDIN_FILENO, kNullDevice, O_RDONLY);
  files.open(STDOUT_FILENO, kNullDevice, O_WRONLY);
  files.open(STDERR_FILENO, kNullDevice, O_WRONLY);
  files.close_from(STDERR_FILENO + 1);
  if (files.error() != 0) return std::unexpected(Error::from_errno(files.error()));

  SpawnAttributes attributes;
  if (attributes.error() != 0) return std::unexpected(Error::from_errno(attributes.error()));

  const std::vector<char*> argv = argument_vector(program, arguments);
  pid_t pid = 0;
  // glibc reports a failed exec (a missing program, say) here, not through the child's exit.
  if (const int result = ::posix_spawn(&pid, program.c_str(), files.get(), attributes.get(), argv.data(), environ);
      result != 0) {
    return std::unexpected(Error::from_errno(result));
  }
  reap_in_background(pid);
  return static_cast<ProcessId>(pid);
}

}  // namespace zenvar::platform

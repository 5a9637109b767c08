#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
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
  void duplicate(int fd, int target) {
    if (error_ == 0) error_ = ::posix_spawn_file_actions_adddup2(&actions_, fd, target);
  }
  void change_folder(const char* folder) {
    if (error_ == 0) error_ = ::posix_spawn_file_actions_addchdir_np(&actions_, folder);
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
// ignored, and, when asked for, a session of its own.
class SpawnAttributes {
 public:
  explicit SpawnAttributes(bool own_session) {
    error_ = ::posix_spawnattr_init(&attributes_);
    initialised_ = error_ == 0;
    if (!initialised_) return;
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t all;
    sigfillset(&all);
    const auto flags = static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                          (own_session ? POSIX_SPAWN_SETSID : 0));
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

// The search path of a bare program name when PATH is unset, as the C library's exec functions
// use it.
constexpr std::string_view kDefaultSearchPath = "/bin:/usr/bin";

bool is_executable_file(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

Result<std::filesystem::path> program_to_run(const std::filesystem::path& program) {
  if (program.is_absolute()) return program;
  const std::string& name = program.native();
  if (name.empty() || name.find('/') != std::string::npos) return std::unexpected(Error::from_errno(EINVAL));
  const char* variable = std::getenv("PATH");
  const std::string_view search_path = variable != nullptr ? std::string_view(variable) : kDefaultSearchPath;
  std::size_t start = 0;
  while (start <= search_path.size()) {
    const std::size_t end = std::min(search_path.find(':', start), search_path.size());
    const std::filesystem::path folder(search_path.substr(start, end - start));
    if (folder.is_absolute()) {
      std::filesystem::path candidate = folder / name;
      if (is_executable_file(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::unexpected(Error::from_errno(ENOENT));
}

namespace {

// The launcher's environment with the extra variables set over it, as "NAME=value" texts.
std::vector<std::string> child_environment(std::span<const std::pair<std::string, std::string>> extra) {
  std::vector<std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const std::string_view name = variable.substr(0, variable.find('='));
    const bool replaced = std::ranges::any_of(extra, [&](const auto& pair) { return pair.first == name; });
    if (!replaced) variables.emplace_back(variable);
  }
  for (const auto& [name, value] : extra) variables.push_back(name + "=" + value);
  return variables;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Moves a descriptor to 3 or above (keeping it close-on-exec), so that setting up the child's
// standard files can never overwrite one pipe end with another.
Result<int> above_standard_files(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  ::close(fd);
  if (moved < 0) return std::unexpected(Error::from_errno(error));
  return moved;
}

// One pipe, both ends close-on-exec and above the standard files. The write end is owned the
// same way as the read end until the child has its own copy, and then closed.
struct Pipe {
  PipeReader read_end;
  PipeReader write_end;
};

Result<Pipe> make_pipe() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return std::unexpected(Error::from_errno(errno));
  auto read_end = above_standard_files(ends[0]);
  if (!read_end) {
    ::close(ends[1]);
    return std::unexpected(read_end.error());
  }
  Pipe pipe{PipeReader(*read_end), PipeReader()};
  auto write_end = above_standard_files(ends[1]);
  if (!write_end) return std::unexpected(write_end.error());
  pipe.write_end = PipeReader(*write_end);
  return pipe;
}

ExitStatus exit_status_of(int status) {
  if (WIFSIGNALED(status)) return ExitStatus{true, WTERMSIG(status)};
  return ExitStatus{false, WEXITSTATUS(status)};
}

// The process-descriptor calls, made directly: the C library of Debian 12 declares them without
// C linkage for C++.
int open_process_descriptor(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)); }
int signal_process_descriptor(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0U));
}

// Milliseconds for poll: never negative, at most what an int holds.
int poll_timeout(std::chrono::milliseconds limit) {
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, INT_MAX));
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

  SpawnAttributes attributes(true);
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

std::string ExitStatus::text() const {
  return signalled ? "signal " + std::to_string(value) : std::to_string(value);
}

PipeReader& PipeReader::operator=(PipeReader&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PipeReader::~PipeReader() { close(); }

void PipeReader::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

Result<std::size_t> PipeReader::read(std::span<char> buffer) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(Error::from_errno(errno));
  }
}

Result<std::string> PipeReader::read_all() {
  std::string content;
  std::array<char, 8192> buffer{};
  for (;;) {
    auto got = read(buffer);
    if (!got) return std::unexpected(got.error());
    if (*got == 0) return content;
    content.append(buffer.data(), *got);
  }
}

struct ChildProcess::State {
  pid_t pid = 0;
  // Refers to this very process, even once its id is free again: waiting and killing through
  // it can never reach another process that got the same id. None where the kernel has no
  // process descriptors (before Linux 5.3) or a sandbox refuses them: a supervisor thread then
  // waits for the child instead.
  int pidfd = -1;
  PipeReader standard_output;
  PipeReader standard_error;
  std::mutex mutex;
  std::condition_variable ended;   // notified once `exit` is set, in supervised children
  std::optional<ExitStatus> exit;  // set once the child has been collected

  ~State() {
    if (pidfd >= 0) ::close(pidfd);
  }

  // Collects the child, which has ended or is about to; the mutex is held.
  Result<ExitStatus> collect_locked() {
    if (exit) return *exit;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) return std::unexpected(Error::from_errno(errno));
    }
    exit = exit_status_of(status);
    return *exit;
  }

  Result<ExitStatus> collect() {
    std::lock_guard lock(mutex);
    return collect_locked();
  }
};

namespace {

// Supervision without a process descriptor: a thread waits for the child to end without
// collecting it (so its id cannot be reused while kill() may still signal it), then collects
// it under the lock that kill() takes, and wakes every waiter.
Status supervise_without_descriptor(const std::shared_ptr<ChildProcess::State>& state) {
  try {
    std::thread([state] {
      siginfo_t info{};
      while (::waitid(P_PID, static_cast<id_t>(state->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
      }
      std::lock_guard lock(state->mutex);
      static_cast<void>(state->collect_locked());
      state->ended.notify_all();
    }).detach();
  } catch (const std::system_error& error) {
    return std::unexpected(Error::from_error_code(error.code()));
  }
  return {};
}

}  // namespace

Result<ChildProcess> ChildProcess::start(const ChildCommand& command) {
  auto program = program_to_run(command.program);
  if (!program) return std::unexpected(program.error());
  auto output = make_pipe();
  if (!output) return std::unexpected(output.error());
  auto errors = make_pipe();
  if (!errors) return std::unexpected(errors.error());

  FileActions files;
  if (!command.working_folder.empty()) files.change_folder(command.working_folder.c_str());
  files.open(STDIN_FILENO, kNullDevice, O_RDONLY);
  files.duplicate(output->write_end.descriptor(), STDOUT_FILENO);
  files.duplicate(errors->write_end.descriptor(), STDERR_FILENO);
  files.close_from(STDERR_FILENO + 1);
  if (files.error() != 0) return std::unexpected(Error::from_errno(files.error()));

  SpawnAttributes attributes(false);
  if (attributes.error() != 0) return std::unexpected(Error::from_errno(attributes.error()));

  const std::vector<char*> argv = argument_vector(command.program, command.arguments);
  std::vector<std::string> environment = child_environment(command.extra_environment);
  const std::vector<char*> envp = pointers_to(environment);
  pid_t pid = 0;
  if (const int result = ::posix_spawn(&pid, program->c_str(), files.get(), attributes.get(), argv.data(), envp.data());
      result != 0) {
    return std::unexpected(Error::from_errno(result));
  }
  // Only the child writes into the pipes now: once it ends, reading them reaches their end.
  output->write_end.close();
  errors->write_end.close();

  auto state = std::make_shared<State>();
  state->pid = pid;
  state->standard_output = std::move(output->read_end);
  state->standard_error = std::move(errors->read_end);
  // A child that started is never ended for the launcher's own shortcomings: without a process
  // descriptor (ENOSYS, EPERM, or any other refusal) it is supervised by its id.
  state->pidfd = open_process_descriptor(pid);
  if (state->pidfd < 0) {
    if (auto supervised = supervise_without_descriptor(state); !supervised) {
      // Not even a thread to wait with: the child runs on, collected when the launcher ends.
      return std::unexpected(supervised.error());
    }
  }
  return ChildProcess(std::move(state));
}

ChildProcess::ChildProcess(std::shared_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&&) noexcept = default;

ChildProcess::~ChildProcess() {
  if (state_ == nullptr || state_->pidfd < 0) return;  // a supervised child is collected by its supervisor
  std::lock_guard lock(state_->mutex);
  if (!state_->exit) reap_in_background(state_->pid);
}

ProcessId ChildProcess::id() const { return static_cast<ProcessId>(state_->pid); }
PipeReader& ChildProcess::standard_output() { return state_->standard_output; }
PipeReader& ChildProcess::standard_error() { return state_->standard_error; }

Result<ExitStatus> ChildProcess::wait() {
  for (;;) {
    auto status = wait_for(std::chrono::milliseconds(INT_MAX));
    if (!status) return std::unexpected(status.error());
    if (*status) return **status;
  }
}

Result<std::optional<ExitStatus>> ChildProcess::wait_for(std::chrono::milliseconds limit) {
  if (state_->pidfd < 0) {
    std::unique_lock lock(state_->mutex);
    state_->ended.wait_for(lock, limit, [this] { return state_->exit.has_value(); });
    return state_->exit;
  }
  {
    std::lock_guard lock(state_->mutex);
    if (state_->exit) return state_->exit;
  }
  // The process descriptor becomes readable when the child ends.
  pollfd ended{.fd = state_->pidfd, .events = POLLIN, .revents = 0};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int ready = ::poll(&ended, 1, poll_timeout(left));
    if (ready > 0) break;
    if (ready == 0) return std::optional<ExitStatus>();
    if (errno != EINTR) return std::unexpected(Error::from_errno(errno));
  }
  auto status = state_->collect();
  if (!status) return std::unexpected(status.error());
  return std::optional<ExitStatus>(*status);
}

Status ChildProcess::kill() {
  if (state_->pidfd < 0) {
    // Until the supervisor has collected the child under this lock, its id is still its own.
    std::lock_guard lock(state_->mutex);
    if (!state_->exit && ::kill(state_->pid, SIGKILL) != 0 && errno != ESRCH) {
      return std::unexpected(Error::from_errno(errno));
    }
    return {};
  }
  if (signal_process_descriptor(state_->pidfd, SIGKILL) != 0 && errno != ESRCH) {
    return std::unexpected(Error::from_errno(errno));
  }
  return {};
}

Result<std::optional<CapturedRun>> run_captured(const ChildCommand& command, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto child = ChildProcess::start(command);
  if (!child) return std::unexpected(child.error());

  CapturedRun run;
  std::array<PipeReader*, 2> readers{&child->standard_output(), &child->standard_error()};
  std::array<std::string*, 2> sinks{&run.standard_output, &run.standard_error};
  std::array<char, 8192> buffer{};
  for (;;) {
    std::array<pollfd, 2> watched{};
    std::array<std::size_t, 2> which{};
    nfds_t count = 0;
    for (std::size_t i = 0; i < readers.size(); ++i) {
      if (!readers[i]->is_open()) continue;
      watched[count] = pollfd{.fd = readers[i]->descriptor(), .events = POLLIN, .revents = 0};
      which[count++] = i;
    }
    if (count == 0) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int ready = ::poll(watched.data(), count, poll_timeout(left));
    if (ready == 0) break;
    if (ready < 0) {
      if (errno == EINTR) continue;
      const Error failure = Error::from_errno(errno);
      (void)child->kill();
      (void)child->wait();
      return std::unexpected(failure);
    }
    for (nfds_t slot = 0; slot < count; ++slot) {
      if (watched[slot].revents == 0) continue;
      const std::size_t i = which[slot];
      auto got = readers[i]->read(buffer);
      if (!got || *got == 0) {
        readers[i]->close();
        continue;
      }
      std::string& sink = *sinks[i];
      sink.append(buffer.data(), std::min(*got, kCaptureLimit - std::min(sink.size(), kCaptureLimit)));
    }
  }

  const bool drained = !readers[0]->is_open() && !readers[1]->is_open();
  if (drained) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    auto exit = child->wait_for(std::max(left, std::chrono::milliseconds(0)));
    if (!exit) return std::unexpected(exit.error());
    if (*exit) {
      run.exit = **exit;
      return std::optional<CapturedRun>(std::move(run));
    }
  }
  if (auto killed = child->kill(); !killed) return std::unexpected(killed.error());
  if (auto collected = child->wait(); !collected) return std::unexpected(collected.error());
  return std::optional<CapturedRun>();
}

}  // namespace zenvar::platform

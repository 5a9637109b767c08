#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace zenvar::platform {
namespace {

constexpr const char* kNullDevice = "/dev/null";

// Everything the child needs between its start and the program's, prepared beforehand: the
// child shares the launcher's memory until it runs the program, so it may only make system
// calls, never allocate or take a lock.
struct ChildSetup {
  const char* program = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  const char* working_folder = nullptr;  // none: the launcher's own
  int output = -1;                       // the write end for standard output; -1: the null device
  int errors = -1;                       // likewise for standard error
  bool new_session = false;
  bool ends_with_launcher = false;
  pid_t launcher = 0;
  // Where descriptors are closed one by one when the kernel cannot close a range of them.
  int descriptor_limit = 1024;
  // The system's error number of the step that failed in the child; 0 once the program runs.
  std::atomic<int> failure{0};
};

// The functions below run on the child's own small stack, which the launcher unmaps once the
// child has started; they never return, so the address checker's marks for their frames would
// stay behind on memory a later mapping reuses: they are left out of its instrumentation.
[[noreturn, gnu::no_sanitize_address]] void child_failed(ChildSetup& setup) {
  setup.failure.store(errno != 0 ? errno : EINVAL);
  ::_exit(127);
}

// Every descriptor from `lowest` up; the child's table is its own, so the launcher keeps its.
[[gnu::no_sanitize_address]] void close_descriptors_from(int lowest, int limit) {
  if (::syscall(SYS_close_range, static_cast<unsigned>(lowest), ~0U, 0U) == 0) return;
  for (int fd = lowest; fd < limit; ++fd) ::close(fd);
}

// The child, from its start to the program: default signal handling with nothing blocked, the
// parent-death signal when asked for, a session, the working folder, the standard files, no other
// descriptor of the launcher.
[[gnu::no_sanitize_address]] int run_child(void* data) {
  ChildSetup& setup = *static_cast<ChildSetup*>(data);
  // No handler of the launcher may run here, and the program must not inherit an ignored signal.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) ::sigaction(signal, &default_action, nullptr);
  }
  if (setup.ends_with_launcher) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) child_failed(setup);
    // A launcher that ended before the line above sends no signal any more: go at once.
    if (::getppid() != setup.launcher) ::_exit(127);
  }
  if (setup.new_session && ::setsid() < 0) child_failed(setup);
  if (setup.working_folder != nullptr && ::chdir(setup.working_folder) != 0) child_failed(setup);
  int null_device = ::open(kNullDevice, O_RDWR | O_CLOEXEC);
  if (null_device < 0) child_failed(setup);
  if (null_device <= STDERR_FILENO) {
    // A launcher started without its standard files: keep the null device clear of them.
    const int moved = ::fcntl(null_device, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) child_failed(setup);
    ::close(null_device);
    null_device = moved;
  }
  const int output = setup.output >= 0 ? setup.output : null_device;
  const int errors = setup.errors >= 0 ? setup.errors : null_device;
  if (::dup2(null_device, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
      ::dup2(errors, STDERR_FILENO) < 0) {
    child_failed(setup);
  }
  close_descriptors_from(STDERR_FILENO + 1, setup.descriptor_limit);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(setup.program, setup.argv, setup.envp);
  child_failed(setup);
}

// Starts the child the way the C library's posix_spawn does (a child that shares our memory and
// holds this thread until it runs the program), with the one step posix_spawn cannot take: the
// parent-death signal set in the child before the program runs. A child that could not run the
// program is collected here and gives the system's text.
Result<pid_t> start_child(ChildSetup& setup) {
  constexpr std::size_t kStackBytes = 64 * 1024;
  void* stack = ::mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return std::unexpected(Error::from_errno(errno));
  struct rlimit descriptors {};
  if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY) {
    setup.descriptor_limit = static_cast<int>(std::min<rlim_t>(descriptors.rlim_cur, INT_MAX));
  }
  setup.launcher = ::getpid();
  // No signal reaches a handler of ours while the child borrows this thread's memory.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = ::clone(run_child, static_cast<char*>(stack) + kStackBytes, CLONE_VM | CLONE_VFORK | SIGCHLD, &setup);
  const int clone_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::munmap(stack, kStackBytes);
  if (pid < 0) return std::unexpected(Error::from_errno(clone_error));
  if (const int failure = setup.failure.load(); failure != 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return std::unexpected(Error::from_errno(failure));
  }
  return pid;
}

// Children that end with the launcher are started from one thread that lives as long as the
// process. The kernel sends the parent-death signal when the *thread* that started a child ends,
// not the process: started from a job thread, a child would die with that job; started here, it
// dies exactly when the launcher does, however the launcher ends (kill -9 included). Waiting for
// and killing the child work from any thread of the process.
class LauncherLifetimeStarter {
 public:
  static Result<pid_t> start(ChildSetup& setup) {
    auto starter = running();
    if (!starter) return std::unexpected(starter.error());
    return (*starter)->hand_over(setup);
  }

 private:
  Result<pid_t> hand_over(ChildSetup& setup) {
    std::lock_guard one_at_a_time(serial_);
    std::unique_lock lock(mutex_);
    answer_.reset();
    request_ = &setup;
    changed_.notify_all();
    changed_.wait(lock, [this] { return answer_.has_value(); });
    return std::move(*answer_);
  }

  void serve() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, nullptr);
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return request_ != nullptr; });
      answer_ = start_child(*std::exchange(request_, nullptr));
      changed_.notify_all();
    }
  }

  // The starter of this process, started on first use. It is never destroyed: its thread runs
  // until the process ends. A process made by fork (a test's child) has no such thread and makes
  // its own. Its thread is named, so that a debugger, and a test that forks only beside threads
  // that hold no lock, tell it apart.
  static Result<LauncherLifetimeStarter*> running() {
    static const bool registered = [] {
      ::pthread_atfork([] { creation_.lock(); }, [] { creation_.unlock(); },
                       [] {
                         current_ = nullptr;
                         creation_.unlock();
                       });
      return true;
    }();
    static_cast<void>(registered);
    std::lock_guard lock(creation_);
    if (current_ != nullptr) return current_;
    auto* starter = new LauncherLifetimeStarter;
    try {
      std::thread([starter] {
        ::pthread_setname_np(::pthread_self(), kStarterThreadName);
        starter->serve();
      }).detach();
    } catch (const std::system_error& error) {
      delete starter;
      return std::unexpected(Error::from_error_code(error.code()));
    }
    current_ = starter;
    return starter;
  }

  static inline std::mutex creation_;
  static inline LauncherLifetimeStarter* current_ = nullptr;

  std::mutex serial_;
  std::mutex mutex_;
  std::condition_variable changed_;
  ChildSetup* request_ = nullptr;
  std::optional<Result<pid_t>> answer_;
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

  const std::vector<char*> argv = argument_vector(program, arguments);
  ChildSetup setup;
  setup.program = program.c_str();
  setup.argv = argv.data();
  setup.envp = environ;
  setup.new_session = true;
  auto pid = start_child(setup);
  if (!pid) return std::unexpected(pid.error());
  reap_in_background(*pid);
  return static_cast<ProcessId>(*pid);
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

  const std::vector<char*> argv = argument_vector(command.program, command.arguments);
  std::vector<std::string> environment = child_environment(command.extra_environment);
  const std::vector<char*> envp = pointers_to(environment);
  ChildSetup setup;
  setup.program = program->c_str();
  setup.argv = argv.data();
  setup.envp = envp.data();
  if (!command.working_folder.empty()) setup.working_folder = command.working_folder.c_str();
  setup.output = output->write_end.descriptor();
  setup.errors = errors->write_end.descriptor();
  setup.ends_with_launcher = command.ends_with_launcher;
  // A program that outlives the launcher leaves its process group and terminal as well: a
  // Ctrl+C or a hang-up meant for the launcher does not reach it.
  setup.new_session = !command.ends_with_launcher;
  auto started = command.ends_with_launcher ? LauncherLifetimeStarter::start(setup) : start_child(setup);
  if (!started) return std::unexpected(started.error());
  const pid_t pid = *started;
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

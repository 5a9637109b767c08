#include "platform/termination_watch.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string_view>
#include <system_error>
#include <thread>

namespace zenvar::platform {
namespace {

constexpr std::array<int, 3> kRequests{SIGTERM, SIGINT, SIGHUP};
// The request that ends the process at once, whatever the loop is doing.
constexpr int kForcingRequest = 3;

constexpr std::string_view kNotEndedText =
    "ZenvarLauncher did not end in time after it was asked to end; it ends now, by force.\n";
constexpr std::string_view kAskedAgainText = "ZenvarLauncher was asked to end a third time; it ends now, by force.\n";

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler and the watchdog may only touch lock-free atomics");

// Written once before the handlers are installed and the watchdog starts; only read after.
pid_t watched_process = 0;
int wake_read = -1;
int wake_write = -1;
sem_t watchdog_wake;
TerminationWatchSettings watch_settings;

std::atomic<int> requests{0};
std::atomic<int> last_request{0};
std::atomic<bool> loop_ended{false};

void on_request(int request) {
  // A child between its fork and its exec runs this handler too, but it has no loop of ours.
  if (::getpid() != watched_process) return;
  const int saved_errno = errno;
  last_request.store(request);
  requests.fetch_add(1);
  // A full pipe wakes the loop all the same.
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = ::write(wake_write, &byte, 1);
  ::sem_post(&watchdog_wake);
  errno = saved_errno;
}

void write_error(std::string_view text) {
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

[[noreturn]] void end_by_force(std::string_view why) {
  if (watch_settings.before_forced_end != nullptr) watch_settings.before_forced_end();
  write_error(why);
  // Killed by the request itself, as without the watch: whoever sent it sees it so.
  const int request = last_request.load();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(request, &default_action, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, request);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(request);
  ::_exit(128 + request);
}

timespec deadline_after(std::chrono::milliseconds patience) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience);
  const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(patience - seconds);
  timespec deadline{.tv_sec = now.tv_sec + static_cast<time_t>(seconds.count()),
                    .tv_nsec = now.tv_nsec + static_cast<long>(rest.count())};
  if (deadline.tv_nsec >= 1'000'000'000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1'000'000'000;
  }
  return deadline;
}

// The watchdog: asleep until the first request, then awake until the loop has ended in time or
// the process is ended by force. It touches only atomics, its semaphore and system calls: the
// thread it guards may be stuck anywhere.
void watch() {
  while (requests.load() == 0) ::sem_wait(&watchdog_wake);
  const timespec deadline = deadline_after(watch_settings.patience);
  for (;;) {
    if (requests.load() >= kForcingRequest) end_by_force(kAskedAgainText);
    if (loop_ended.load()) {
      ::sem_wait(&watchdog_wake);
    } else if (::sem_clockwait(&watchdog_wake, CLOCK_MONOTONIC, &deadline) != 0 && errno == ETIMEDOUT &&
               !loop_ended.load()) {
      end_by_force(kNotEndedText);
    }
  }
}

}  // namespace

Result<int> start_termination_watch(TerminationWatchSettings settings) {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) return std::unexpected(Error::from_errno(errno));
  if (::sem_init(&watchdog_wake, 0, 0) != 0) {
    const int failure = errno;
    ::close(ends[0]);
    ::close(ends[1]);
    return std::unexpected(Error::from_errno(failure));
  }
  wake_read = ends[0];
  wake_write = ends[1];
  watch_settings = settings;
  watched_process = ::getpid();
  try {
    std::thread(watch).detach();
  } catch (const std::system_error& failure) {
    return std::unexpected(Error::from_error_code(failure.code()));
  }
  struct sigaction action {};
  action.sa_handler = on_request;
  sigemptyset(&action.sa_mask);
  for (const int request : kRequests) sigaddset(&action.sa_mask, request);
  // Calls in progress carry on; the loop and the watchdog look at the requests.
  action.sa_flags = SA_RESTART;
  for (const int request : kRequests) ::sigaction(request, &action, nullptr);
  return wake_read;
}

int take_termination_requests() {
  int taken = 0;
  std::array<char, 64> bytes{};
  for (ssize_t got = 0; (got = ::read(wake_read, bytes.data(), bytes.size())) > 0;) taken += static_cast<int>(got);
  return taken;
}

void termination_loop_ended() {
  loop_ended.store(true);
  if (watched_process != 0) ::sem_post(&watchdog_wake);
}

}  // namespace zenvar::platform

#include "support/single_threaded_fork.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "support/fake_https_server.h"

namespace zenvar::testing {
namespace {

// The names of the process's threads other than the caller that may run at a fork. The
// launcher's starter of programs is not among them: it lives as long as the process, and while
// no other thread asks it for a program (the caller is the only other one), it waits holding
// no lock.
std::vector<std::string> other_threads() {
  const std::string self = std::to_string(::gettid());
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/task", error); !error && it != std::filesystem::directory_iterator();
       it.increment(error)) {
    if (it->path().filename() == self) continue;
    std::string name;
    std::getline(std::ifstream(it->path() / "comm"), name);
    // A thread that ended since the listing has no name left to read, and holds nothing.
    if (name.empty() || name == platform::kStarterThreadName) continue;
    names.push_back(name);
  }
  return names;
}

}  // namespace

pid_t fork_single_threaded(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::vector<std::string> others = other_threads();
  while (!others.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    others = other_threads();
  }
  if (!others.empty()) {
    ADD_FAILURE() << "no fork: " << others.size() << " other threads run (" << ::testing::PrintToString(others)
                  << "); a child forked beside one may wait for ever on a lock it held (a suite that forks runs in a "
                     "process of its own: OWN_PROCESS in its CMakeLists.txt)";
    return -1;
  }
  const pid_t child = ::fork();
  if (child < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  return child;
}

int run_child_served_by(FakeHttpsServer& server, const std::function<void()>& child,
                        const std::function<void(pid_t)>& while_running) {
  server.pause();
  const pid_t pid = fork_single_threaded();
  if (pid == 0) {
    // The child never goes back into the test runner.
    try {
      server.resume();
      child();
    } catch (...) {
      ::_exit(125);
    }
    ::_exit(0);
  }
  int status = -1;
  if (pid > 0) {
    if (while_running) while_running(pid);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  server.resume();
  return status;
}

}  // namespace zenvar::testing

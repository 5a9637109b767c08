// The watch of the requests to end the process that the window's event loop takes: each request
// reaches the loop's descriptor, and a loop that does not end is ended by force, the program's
// last step first, killed by the request itself.

#include "platform/termination_watch.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace zenvar::platform {
namespace {

// Far longer than any machine needs for the event a case waits for: only a broken watch gets here.
constexpr auto kEventLimit = std::chrono::seconds(60);

// The program's last step says so on standard error, where the death test reads it, ahead of
// the watch's own word on the forced end.
void last_step() noexcept {
  constexpr std::string_view kRan = "the last step ran\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kRan.data(), kRan.size());
}

// A loop that never takes its requests.
[[noreturn]] void stay_stuck() {
  std::this_thread::sleep_for(kEventLimit);
  std::_Exit(0);
}

TEST(TerminationWatch, ALoopThatDoesNotEndInTimeIsEndedByForce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!start_termination_watch({.patience = std::chrono::milliseconds(50), .before_forced_end = last_step})) {
          std::_Exit(2);
        }
        ::raise(SIGTERM);
        stay_stuck();
      },
      ::testing::KilledBySignal(SIGTERM), "the last step ran.*did not end in time");
}

// A desktop's SIGTERM and SIGHUP both reach the loop and leave the process running; a third
// request ends it at once, long before the patience would.
TEST(TerminationWatch, TheThirdRequestEndsTheProcessByForce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!start_termination_watch({.patience = std::chrono::hours(1), .before_forced_end = last_step})) {
          std::_Exit(2);
        }
        ::raise(SIGTERM);
        ::raise(SIGHUP);
        if (take_termination_requests() != 2 || take_termination_requests() != 0) std::_Exit(3);
        // The loop has ended meanwhile: the end still heeds another request.
        termination_loop_ended();
        ::raise(SIGINT);
        stay_stuck();
      },
      ::testing::KilledBySignal(SIGINT), "the last step ran.*a third time");
}

}  // namespace
}  // namespace zenvar::platform

/*
 * Tries fork_single_threaded in both situations: beside a running thread, where it must refuse,
 * and beside only the launcher's starter thread, where it must fork. Both tries go through
 * try_fork, which captures the reported failure so that the test can assert on it rather than fail
 * by it. The extra thread is joined before the second try, which would otherwise be refused too.
 */
#include "support/single_threaded_fork.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace zenvar::testing {
namespace {

using namespace std::chrono_literals;

struct Attempt {
  bool forked = false;                // a child was made and ended well
  std::vector<std::string> failures;  // what the attempt reported
};

Attempt try_fork() {
  ::testing::TestPartResultArray reported;
  pid_t child = -1;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &reported);
    // The waiting thread cannot end by itself, so the refused try spends its whole patience: 50 ms
    // here, not the default ten seconds.
    child = fork_single_threaded(50ms);
  }
  if (child == 0) ::_exit(0);
  Attempt attempt;
  int status = 0;
  // The test for child > 0 comes first: given -1, waitpid would wait for any child of this
  // process.
  attempt.forked = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  for (int i = 0; i < reported.size(); ++i) attempt.failures.emplace_back(reported.GetTestPartResult(i).message());
  return attempt;
}

TEST(ForkSingleThreaded, RefusesBesideARunningThreadAndForksBesideTheIdleStarterOfPrograms) {
  std::promise<void> release;
  std::thread waiting([ended = release.get_future()] { ended.wait(); });
  const Attempt beside_a_thread = try_fork();
  release.set_value();
  waiting.join();
  EXPECT_FALSE(beside_a_thread.forked);
  EXPECT_THAT(beside_a_thread.failures, ::testing::ElementsAre(::testing::HasSubstr("no fork: 1 other threads run")));

  // A child that ends with the launcher is started from the starter, which stays.
  auto program = platform::ChildProcess::start(platform::ChildCommand{.program = "/bin/true"});
  ASSERT_TRUE(program) << program.error().text();
  ASSERT_TRUE(program->wait());
  const Attempt beside_the_starter = try_fork();
  EXPECT_TRUE(beside_the_starter.forked);
  EXPECT_THAT(beside_the_starter.failures, ::testing::IsEmpty());
}

}  // namespace
}  // namespace zenvar::testing

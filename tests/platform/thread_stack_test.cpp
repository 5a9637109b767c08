/*
 * Runs a body through run_on_thread_with_stack and has the body report its own thread and stack
 * size. The results are read after the call has returned, which works only because the call waits
 * for the body.
 */
#include "platform/thread_stack.h"

#include <pthread.h>

#include <gtest/gtest.h>

#include <thread>

namespace zenvar::platform {
namespace {

TEST(RunOnThreadWithStack, RunsTheBodyOnAnotherThreadWithTheStackAskedForAndWaits) {
  std::size_t stack = 0;
  std::thread::id body_thread;
  const auto ran = run_on_thread_with_stack(std::size_t{8} << 20, [&] {
    body_thread = std::this_thread::get_id();
    pthread_attr_t attributes;
    // Asked from inside the body, so pthread_self() is the new thread; the system may grant more
    // than 8 MiB.
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  });
  ASSERT_TRUE(ran) << ran.error().text();
  EXPECT_NE(body_thread, std::this_thread::get_id());
  EXPECT_GE(stack, std::size_t{8} << 20);
}

TEST(RunOnThreadWithStack, FailsWithTheSystemsReasonWhenNoSuchThreadCanBeMade) {
  bool ran_body = false;
  // A stack smaller than the system's least is refused.
  const auto ran = run_on_thread_with_stack(1, [&] { ran_body = true; });
  ASSERT_FALSE(ran);
  EXPECT_FALSE(ran.error().text().empty());
  EXPECT_FALSE(ran_body);
}

}  // namespace
}  // namespace zenvar::platform

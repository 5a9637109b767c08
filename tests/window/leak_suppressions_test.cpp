// The window tests' leak suppressions hide what JavaScriptCore allocates for itself, never a
// value it hands to its caller to free: a program that never frees such a value is reported, and
// the same program freeing it is not.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/process.h"

namespace zenvar {
namespace {

// The options the window tests give the launcher's window process (harness.py), with the leak
// check on.
platform::CapturedRun run_probe(const std::string& mode) {
  const platform::ChildCommand command{
      .program = ZENVAR_JSC_PROBE,
      .arguments = {mode},
      .extra_environment = {{"ASAN_OPTIONS", "detect_leaks=1:intercept_tls_get_addr=0:fast_unwind_on_malloc=0"},
                            {"LSAN_OPTIONS", std::string("suppressions=") + ZENVAR_LEAK_SUPPRESSIONS + ":print_suppressions=0"}}};
  auto ran = platform::run_captured(command, std::chrono::minutes(2));
  if (!ran) ADD_FAILURE() << "the probe could not run: " << ran.error().text();
  if (ran && !*ran) ADD_FAILURE() << "the probe was still running after the time limit";
  return ran && *ran ? std::move(**ran) : platform::CapturedRun{.exit = {.signalled = true}};
}

TEST(LeakSuppressions, AValueTheCallerOwnsIsStillReported) {
  const platform::CapturedRun leaked = run_probe("leak");
  EXPECT_FALSE(leaked.exit.success()) << leaked.standard_error;
  EXPECT_NE(leaked.standard_error.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos)
      << leaked.standard_error;
  // The report shows where the caller got the value.
  EXPECT_NE(leaked.standard_error.find("in jsc_value_to_json"), std::string::npos) << leaked.standard_error;
}

TEST(LeakSuppressions, TheSameProgramFreeingTheValueIsNotReported) {
  const platform::CapturedRun released = run_probe("free");
  EXPECT_TRUE(released.exit.success()) << released.exit.text() << "\n" << released.standard_error;
  EXPECT_EQ(released.standard_error.find("LeakSanitizer"), std::string::npos) << released.standard_error;
}

}  // namespace
}  // namespace zenvar

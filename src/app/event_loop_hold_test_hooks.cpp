/*
 * Lets an outside test freeze the event loop or the program's end, using a marker file named in an
 * environment variable. Both holds share one polling wait, which ends when the test removes the
 * file.
 */
#include "app/event_loop_hold_test_hooks.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/web_view_window.h"

namespace zenvar {
namespace {

// Caps a hold, so a test that dies without removing its marker cannot block the program for good.
constexpr auto kLongestHold = std::chrono::minutes(2);
constexpr auto kCheck = std::chrono::milliseconds(10);

void hold_until_removed(const std::filesystem::path& marker) {
  // Writing the file tells the test that the hold has begun. If it cannot be created, the loop
  // below ends at once.
  std::ofstream(marker) << "held\n";
  const auto deadline = std::chrono::steady_clock::now() + kLongestHold;
  std::error_code error;
  while (std::filesystem::exists(marker, error) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kCheck);
  }
}

}  // namespace

void load_event_loop_hold_from_environment() {
  const char* named = std::getenv("ZENVARLAUNCHER_TEST_LOOP_HOLD");
  if (named == nullptr || *named == '\0') return;
  // Waits for the test on a thread of its own, then holds the loop from within.
  std::thread([marker = std::filesystem::path(named)] {
    std::error_code error;
    while (!std::filesystem::exists(marker, error)) std::this_thread::sleep_for(kCheck);
    // Posted rather than called here, because the hold has to block the loop's thread and not this
    // one.
    platform::post_to_event_loop([marker] { hold_until_removed(marker); });
  }).detach();
}

void hold_end_from_environment() {
  const char* named = std::getenv("ZENVARLAUNCHER_TEST_END_HOLD");
  if (named != nullptr && *named != '\0') hold_until_removed(named);
}

}  // namespace zenvar

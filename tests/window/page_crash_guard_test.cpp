#include "window/page_crash_guard.h"

#include <gtest/gtest.h>

#include <vector>

namespace zenvar {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The page is loaded again after each crash, until the third within a minute; crashes older
// than a minute no longer count, and a retry the player asked for starts afresh.
TEST(PageCrashGuard, TheThirdCrashWithinAMinuteStopsTheReloads) {
  struct Case {
    const char* name;
    std::vector<milliseconds> crashes;
    std::vector<bool> reloads;
  };
  const std::vector<Case> cases = {
      {"three quick crashes", {milliseconds(0), milliseconds(100), milliseconds(200)}, {true, true, false}},
      {"the third just inside the minute", {seconds(0), seconds(30), milliseconds(59999)}, {true, true, false}},
      {"the first has aged out", {seconds(0), seconds(30), seconds(60)}, {true, true, true}},
      {"a crash every 40 s", {seconds(0), seconds(40), seconds(80), seconds(120)}, {true, true, true, true}},
      {"a fourth after giving up", {seconds(0), seconds(1), seconds(2), seconds(3)}, {true, true, false, false}},
  };
  const PageCrashGuard::Clock::time_point start{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageCrashGuard guard;
    std::vector<bool> reloads;
    for (const milliseconds at : c.crashes) reloads.push_back(guard.reload_after_crash(start + at));
    EXPECT_EQ(reloads, c.reloads);
  }

  PageCrashGuard guard;
  for (int i = 0; i < 3; ++i) guard.reload_after_crash(start);
  guard.reset();
  EXPECT_TRUE(guard.reload_after_crash(start + seconds(1)));
}

}  // namespace
}  // namespace zenvar

#pragma once

// How the window answers a page whose web-content process ended: it loads the page again,
// unless the page has ended that often within a short time, when reloading would only loop.

#include <chrono>
#include <cstddef>
#include <deque>

namespace zenvar {

class PageCrashGuard {
 public:
  using Clock = std::chrono::steady_clock;

  // The third crash within a minute gives up.
  static constexpr std::size_t kCrashLimit = 3;
  static constexpr std::chrono::seconds kPeriod{60};

  // Records a crash at `now`: true when the page should be loaded again, false when it is the
  // kCrashLimit-th within kPeriod.
  bool reload_after_crash(Clock::time_point now);
  // Forgets every crash: the player asked to try again.
  void reset() { crashes_.clear(); }

 private:
  std::deque<Clock::time_point> crashes_;
};

}  // namespace zenvar

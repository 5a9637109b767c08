/*
 * Keeps crash times oldest first, drops those 60 s old or more, and refuses the third.
 */
#include "window/page_crash_guard.h"

namespace zenvar {

bool PageCrashGuard::reload_after_crash(Clock::time_point now) {
  while (!crashes_.empty() && now - crashes_.front() >= kPeriod) crashes_.pop_front();
  crashes_.push_back(now);
  return crashes_.size() < kCrashLimit;
}

}  // namespace zenvar

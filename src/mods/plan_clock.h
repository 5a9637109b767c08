#pragma once

// The monotonic clock the plan stores age their plans by; tests hand in their own.

#include <chrono>
#include <functional>

namespace zenvar {

using PlanClock = std::function<std::chrono::steady_clock::time_point()>;

inline PlanClock steady_plan_clock() {
  return [] { return std::chrono::steady_clock::now(); };
}

}  // namespace zenvar

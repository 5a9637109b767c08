#include "foundation/startup_marks.h"

#include <time.h>

#include <algorithm>
#include <mutex>

namespace zenvar {
namespace {

// The start has a fixed set of moments; a name marked in a loop could not grow this past it.
constexpr std::size_t kMostMarks = 64;

struct Marks {
  std::mutex mutex;
  std::vector<StartupMark> kept;
};

Marks& marks() {
  static Marks* all = new Marks();  // lives as long as the process: threads may mark at its end
  return *all;
}

std::uint64_t now_microseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 + static_cast<std::uint64_t>(now.tv_nsec) / 1'000;
}

}  // namespace

void mark_startup(std::string_view name) {
  const std::uint64_t at = now_microseconds();
  Marks& all = marks();
  const std::lock_guard lock(all.mutex);
  if (all.kept.size() >= kMostMarks) return;
  if (std::ranges::any_of(all.kept, [&](const StartupMark& mark) { return mark.name == name; })) return;
  all.kept.push_back({std::string(name), at});
}

std::vector<StartupMark> startup_marks() {
  Marks& all = marks();
  const std::lock_guard lock(all.mutex);
  return all.kept;
}

}  // namespace zenvar

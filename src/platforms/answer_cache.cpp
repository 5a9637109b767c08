/*
 * Keeps recent JSON answers by request key and supplies the time they are aged by. Lookup, removal
 * and storing take the time from their caller, so the cache reads no clock itself; the mutex here
 * guards just the clock override, not the entries.
 */
#include "platforms/answer_cache.h"

#include <mutex>

namespace zenvar {
namespace {

constexpr std::chrono::seconds kFreshFor{119};

std::mutex clock_mutex;
MonotonicClock clock_override;

bool is_fresh(MonotonicInstant stored_at, MonotonicInstant now) {
  // The cast drops the fraction: an answer 119.9 s old counts as 119 and is fresh, one of 120 s is
  // not.
  return std::chrono::duration_cast<std::chrono::seconds>(now - stored_at) <= kFreshFor;
}

}  // namespace

MonotonicInstant platform_clock_now() {
  {
    std::lock_guard lock(clock_mutex);
    // Runs with the mutex held, so an override that calls either clock function would lock it
    // twice.
    if (clock_override) return clock_override();
  }
  return std::chrono::steady_clock::now();
}

void set_platform_clock(MonotonicClock clock) {
  std::lock_guard lock(clock_mutex);
  clock_override = std::move(clock);
}

std::optional<nlohmann::json> AnswerCache::fresh(const std::string& key, MonotonicInstant now) const {
  const auto found = entries_.find(key);
  if (found == entries_.end() || !is_fresh(found->second.stored_at, now)) return std::nullopt;
  return found->second.answer;
}

void AnswerCache::remove_stale(MonotonicInstant now) {
  std::erase_if(entries_, [now](const auto& entry) { return !is_fresh(entry.second.stored_at, now); });
}

void AnswerCache::store(const std::string& key, nlohmann::json answer, MonotonicInstant now) {
  // The size is tested before the key is looked up, so replacing an entry in a full cache also
  // drops the others.
  if (entries_.size() >= capacity_) entries_.clear();
  entries_.insert_or_assign(key, Entry{now, std::move(answer)});
}

}  // namespace zenvar

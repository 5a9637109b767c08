#pragma once

// The short-lived memory of the mod platforms' API answers, and the monotonic clock that their
// ages and the Modrinth back-off are measured with.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace zenvar {

using MonotonicInstant = std::chrono::steady_clock::time_point;
using MonotonicClock = std::function<MonotonicInstant()>;

// The clock of the answer caches and the back-off: the system's steady clock unless a test has
// put its own in place (an empty function puts the steady clock back).
MonotonicInstant platform_clock_now();
void set_platform_clock(MonotonicClock clock);

// Answers by request key, served while the whole seconds since they were stored are at most 119.
// Not synchronised: its owner guards it with its own mutex.
class AnswerCache {
 public:
  // A store that finds `capacity` or more entries empties the cache first.
  explicit AnswerCache(std::size_t capacity) : capacity_(capacity) {}

  // A copy of the fresh answer stored under the key; an older one is neither served nor removed.
  std::optional<nlohmann::json> fresh(const std::string& key, MonotonicInstant now) const;
  // Removes every entry that is no longer fresh.
  void remove_stale(MonotonicInstant now);
  // Stores the answer, replacing one under the same key.
  void store(const std::string& key, nlohmann::json answer, MonotonicInstant now);
  void clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    MonotonicInstant stored_at;
    nlohmann::json answer;
  };

  std::size_t capacity_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace zenvar

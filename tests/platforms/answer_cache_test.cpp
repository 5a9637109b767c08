/*
 * Drives the cache with hand-made instants instead of a clock, so age limits and the emptying of a
 * full cache are tested exactly and without sleeping.
 */
#include "platforms/answer_cache.h"

#include <gtest/gtest.h>

namespace zenvar {
namespace {

using namespace std::chrono_literals;

TEST(AnswerCache, ServesAnAnswerForOneHundredAndNineteenWholeSeconds) {
  AnswerCache cache(4);
  const MonotonicInstant start{};
  cache.store("a", nlohmann::json{{"id", 1}}, start);
  // An age of 119.999 s counts as 119 whole seconds and is served; 120 s is not.
  EXPECT_EQ(cache.fresh("a", start + 119'999ms), (nlohmann::json{{"id", 1}}));
  EXPECT_EQ(cache.fresh("a", start + 120s), std::nullopt);
  EXPECT_EQ(cache.fresh("b", start), std::nullopt);
  EXPECT_EQ(cache.size(), 1u);  // a stale answer stays until a purge

  cache.store("b", 2, start + 60s);
  // At 120 s, "a" is 120 s old and goes, while "b" is 60 s old and stays.
  cache.remove_stale(start + 120s);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.fresh("b", start + 120s), 2);
}

TEST(AnswerCache, AFullCacheIsEmptiedBeforeTheNextStore) {
  AnswerCache cache(3);
  const MonotonicInstant now{};
  for (const char* key : {"a", "b", "c"}) cache.store(key, key, now);
  cache.store("c", "again", now);  // three entries: the cache is full, even to replace one
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.fresh("c", now), "again");
  cache.store("d", "d", now);
  EXPECT_EQ(cache.size(), 2u);
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace zenvar

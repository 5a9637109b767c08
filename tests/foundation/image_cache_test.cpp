#include "foundation/image_cache.h"

#include <gtest/gtest.h>

namespace zenvar {
namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
struct ManualClock {
  std::chrono::steady_clock::time_point now{};
  ImageCache::Clock function() {
    return [this] { return now; };
  }
};

CachedImage picture(std::size_t characters, char fill = 'A') { return {"image/png", std::string(characters, fill)}; }

TEST(ImageCache, ServesAnEntryForLessThanTwoMinutes) {
  ManualClock clock;
  ImageCache cache(clock.function());
  EXPECT_EQ(cache.find("https://i.imgur.com/a.png"), std::nullopt);
  cache.store("https://i.imgur.com/a.png", picture(8));
  clock.now += 120s - 1ns;
  EXPECT_EQ(cache.find("https://i.imgur.com/a.png"), picture(8));
  EXPECT_EQ(cache.find("sniffed:https://i.imgur.com/a.png"), std::nullopt);
  clock.now += 1ns;
  EXPECT_EQ(cache.find("https://i.imgur.com/a.png"), std::nullopt);
  // An expired entry stays stored until it is replaced.
  EXPECT_EQ(cache.stored_characters(), 8U);
  cache.store("https://i.imgur.com/a.png", picture(4, 'B'));
  EXPECT_EQ(cache.find("https://i.imgur.com/a.png"), picture(4, 'B'));
  EXPECT_EQ(cache.stored_characters(), 4U);
}

TEST(ImageCache, EvictsTheOldestEntriesOneAtATimeUntilTheNewOneFits) {
  ManualClock clock;
  ImageCache cache(clock.function());
  constexpr std::size_t kThird = 12'000'000;
  cache.store("a", picture(kThird));
  clock.now += 1s;
  cache.store("b", picture(kThird));
  clock.now += 1s;
  cache.store("c", picture(kThird));  // 36,000,000 in all: "a", the oldest, goes
  EXPECT_EQ(cache.find("a"), std::nullopt);
  ASSERT_TRUE(cache.find("b"));
  ASSERT_TRUE(cache.find("c"));
  // Exactly at the bound nothing is evicted.
  clock.now += 1s;
  cache.store("d", picture(kImageCacheCapacity - 2 * kThird));
  EXPECT_EQ(cache.stored_characters(), kImageCacheCapacity);
  EXPECT_TRUE(cache.find("b"));
  // One character more removes only the oldest entry.
  clock.now += 1s;
  cache.store("e", picture(1));
  EXPECT_EQ(cache.find("b"), std::nullopt);
  EXPECT_TRUE(cache.find("c"));
  EXPECT_TRUE(cache.find("d"));
  EXPECT_TRUE(cache.find("e"));
  EXPECT_EQ(cache.stored_characters(), kImageCacheCapacity - kThird + 1);
}

TEST(ImageCache, ExpiredEntriesAreEvictedLikeAnyOther) {
  ManualClock clock;
  ImageCache cache(clock.function());
  cache.store("old", picture(20'000'000));
  clock.now += 10min;
  cache.store("new", picture(20'000'000));
  EXPECT_EQ(cache.stored_characters(), 20'000'000U);
  EXPECT_TRUE(cache.find("new"));
}

TEST(ImageCache, ReplacingAnEntryMakesRoomWithItsOldPicture) {
  // The entry being replaced is taken out before the bound is checked, so an older entry
  // stays when the new picture fits in the place of the old one.
  ManualClock clock;
  ImageCache cache(clock.function());
  cache.store("older", picture(10'000'000));
  clock.now += 1s;
  cache.store("same", picture(20'000'000));
  clock.now += 1s;
  cache.store("same", picture(20'000'000, 'B'));
  EXPECT_TRUE(cache.find("older"));
  EXPECT_EQ(cache.find("same"), picture(20'000'000, 'B'));
  EXPECT_EQ(cache.stored_characters(), 30'000'000U);
}

TEST(ImageCache, APictureLargerThanTheBoundIsStoredAlone) {
  ManualClock clock;
  ImageCache cache(clock.function());
  cache.store("small", picture(10));
  cache.store("huge", picture(kImageCacheCapacity + 1));
  EXPECT_EQ(cache.find("small"), std::nullopt);
  EXPECT_TRUE(cache.find("huge"));
  EXPECT_EQ(cache.stored_characters(), kImageCacheCapacity + 1);
}

}  // namespace
}  // namespace zenvar

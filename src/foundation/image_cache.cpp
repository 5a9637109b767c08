/*
 * Holds pictures in a hash map, with a second map from storing number to key that gives the
 * eviction order. Both maps and the running character total change together under the mutex.
 */
#include "foundation/image_cache.h"

namespace zenvar {

ImageCache::ImageCache(Clock clock) : clock_(std::move(clock)) {}

std::optional<CachedImage> ImageCache::find(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto entry = entries_.find(key);
  // A picture exactly 120 seconds old is already expired.
  if (entry == entries_.end() || clock_() - entry->second.stored_at >= kImageCacheLifetime) return std::nullopt;
  return entry->second.image;
}

void ImageCache::store(const std::string& key, CachedImage image) {
  std::lock_guard lock(mutex_);
  // The entry being replaced makes no room for itself: take it out before counting.
  if (const auto existing = entries_.find(key); existing != entries_.end()) remove(existing);
  // With 33,000,000 characters stored, a picture of 1,000,000 evicts the oldest until at most
  // 32,554,432 remain.
  while (!by_age_.empty() && stored_characters_ + image.data.size() > kImageCacheCapacity) {
    remove(entries_.find(by_age_.begin()->second));
  }
  const std::uint64_t order = next_order_++;
  // Counted before the move below empties `image`.
  stored_characters_ += image.data.size();
  by_age_.emplace(order, key);
  entries_.emplace(key, Entry{clock_(), order, std::move(image)});
}

std::size_t ImageCache::stored_characters() const {
  std::lock_guard lock(mutex_);
  return stored_characters_;
}

void ImageCache::remove(std::unordered_map<std::string, Entry>::iterator entry) {
  // The size and order are read first, because erasing the entry destroys them.
  stored_characters_ -= entry->second.image.data.size();
  by_age_.erase(entry->second.order);
  entries_.erase(entry);
}

ImageCache& process_image_cache() {
  static ImageCache cache;
  return cache;
}

}  // namespace zenvar

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zenvar {

// One fetched picture: its media type ("image/png", "image/jpeg", "image/gif" or "image/webp")
// and its bytes, unchanged, in standard Base64 with padding.
struct CachedImage {
  std::string mime;
  std::string data;

  friend bool operator==(const CachedImage&, const CachedImage&) = default;
};

// How long a stored picture is served, and the bound on the Base64 text kept in all.
inline constexpr std::chrono::seconds kImageCacheLifetime{120};
inline constexpr std::size_t kImageCacheCapacity = 33'554'432;

// Fetched pictures by key, kept in memory only. Entries younger than the lifetime are served;
// older ones stay (not served) until replaced or evicted. Storing evicts the oldest entries
// until the total Base64 text fits the capacity. Safe to use from several threads; the lock is
// held only inside each call.
class ImageCache {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // The clock must be monotonic; tests pass one they move by hand.
  explicit ImageCache(Clock clock = [] { return std::chrono::steady_clock::now(); });
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // A copy of the picture stored under the key, while it is younger than the lifetime.
  std::optional<CachedImage> find(const std::string& key) const;
  // Stores the picture under the key at the current time, replacing any entry of that key.
  void store(const std::string& key, CachedImage image);
  // The total length of the stored Base64 texts, expired entries included.
  std::size_t stored_characters() const;

 private:
  struct Entry {
    std::chrono::steady_clock::time_point stored_at;
    std::uint64_t order;
    CachedImage image;
  };

  void remove(std::unordered_map<std::string, Entry>::iterator entry);

  Clock clock_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  // Storing order to key. The clock is monotonic and read under the lock, so the first entry
  // here is always the one with the earliest storing time.
  std::map<std::uint64_t, std::string> by_age_;
  std::uint64_t next_order_ = 0;
  std::size_t stored_characters_ = 0;
};

// The cache of the whole process, created empty on first use.
ImageCache& process_image_cache();

}  // namespace zenvar

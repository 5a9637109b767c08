#include "game/verified_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "foundation/files.h"
#include "foundation/text.h"

namespace zenvar {
namespace {

struct Stamp {
  std::uint64_t length = 0;
  std::uint64_t modified_ns = 0;
};

// Size and last-write time of a regular file (links followed), when they can be read and the
// time lies after 1970 and fits in 64 bits of nanoseconds.
std::optional<Stamp> read_stamp(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_mtim.tv_sec < 0) return std::nullopt;
  const auto seconds = static_cast<std::uint64_t>(info.st_mtim.tv_sec);
  constexpr std::uint64_t kNanos = 1'000'000'000;
  if (seconds > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(info.st_mtim.tv_nsec)) / kNanos) {
    return std::nullopt;
  }
  return Stamp{static_cast<std::uint64_t>(info.st_size),
               seconds * kNanos + static_cast<std::uint64_t>(info.st_mtim.tv_nsec)};
}

// The root's text without trailing separators ("/" stays "/").
std::string root_text(const std::filesystem::path& root) {
  std::string text = root.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Whether the file lies below the root, a whole component at a time ("minecraft2" is not below
// "minecraft"). Letter case counts: on a case-sensitive file system two such names are two files.
bool covers(std::string_view root, std::string_view file) {
  if (root.empty()) return true;
  if (!file.starts_with(root)) return false;
  return file.size() == root.size() || root.back() == '/' || file[root.size()] == '/';
}

}  // namespace

VerifiedStoreRegistry::Handle::~Handle() {
  if (registry_ != nullptr) registry_->release(file_);
}

VerifiedStoreRegistry::Handle VerifiedStoreRegistry::open(const std::filesystem::path& store_file,
                                                          const std::filesystem::path& root) {
  std::lock_guard lock(mutex_);
  auto open_store = std::ranges::find(stores_, store_file, &OpenStore::file);
  if (open_store != stores_.end()) {
    ++open_store->references;
    return Handle(*this, store_file);
  }
  stores_.push_back(OpenStore{store_file, root_text(root), load_entries(store_file), 1, false});
  return Handle(*this, store_file);
}

VerifiedStoreRegistry::Entries VerifiedStoreRegistry::load_entries(const std::filesystem::path& store_file) {
  std::optional<ClosedStore> closed = std::exchange(closed_, std::nullopt);
  const std::optional<Stamp> stamp = read_stamp(store_file);
  if (closed && stamp && closed->file == store_file && closed->length == stamp->length &&
      closed->modified_ns == stamp->modified_ns) {
    return std::move(closed->entries);
  }
  Entries entries;
  if (auto text = read_file(store_file)) {
    if (auto parsed = parse_verified_store(*text); parsed && parsed->version == 1) {
      for (auto& [key, entry] : parsed->entries) entries.emplace(key, std::move(entry));
    }
  }
  return entries;
}

bool VerifiedStoreRegistry::is_verified(const std::filesystem::path& file, std::string_view expected_digest) const {
  const std::string key = file.string();
  std::lock_guard lock(mutex_);
  for (const OpenStore& store : stores_) {
    if (store.entries.empty() || !covers(store.root, key)) continue;
    const auto entry = store.entries.find(key);
    if (entry == store.entries.end()) continue;
    const std::optional<Stamp> stamp = read_stamp(file);
    return stamp && stamp->length == entry->second.len && stamp->modified_ns == entry->second.modified &&
           equals_ignoring_ascii_case(entry->second.hash, expected_digest);
  }
  return false;
}

void VerifiedStoreRegistry::record_verified(const std::filesystem::path& file, std::string_view digest) {
  const std::string key = file.string();
  std::lock_guard lock(mutex_);
  const auto store = std::ranges::find_if(stores_, [&](const OpenStore& open) { return covers(open.root, key); });
  if (store == stores_.end()) return;
  const std::optional<Stamp> stamp = read_stamp(file);
  if (!stamp) return;
  store->entries.insert_or_assign(key, VerifiedEntry{stamp->length, stamp->modified_ns, ascii_lower(digest)});
  store->dirty = true;
}

void VerifiedStoreRegistry::release(const std::filesystem::path& store_file) {
  std::lock_guard lock(mutex_);
  const auto store = std::ranges::find(stores_, store_file, &OpenStore::file);
  if (store == stores_.end()) return;
  if (store->dirty) {
    // A failed write keeps the entries in memory; the next write after a change carries them.
    const VerifiedStore record{1, {store->entries.begin(), store->entries.end()}};
    (void)write_atomic(store->file, serialize_verified_store(record));
    store->dirty = false;
  }
  if (store->references > 0) --store->references;
  if (store->references > 0) return;
  if (const std::optional<Stamp> stamp = read_stamp(store->file)) {
    closed_ = ClosedStore{store->file, stamp->length, stamp->modified_ns, std::move(store->entries)};
  }
  stores_.erase(store);
}

VerifiedStoreRegistry& verified_stores() {
  static VerifiedStoreRegistry registry;
  return registry;
}

std::filesystem::path verified_store_file(const std::filesystem::path& data_dir) {
  return data_dir / "minecraft" / "verified-files.json";
}

}  // namespace zenvar

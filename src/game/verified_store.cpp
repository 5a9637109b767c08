#include "game/verified_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "foundation/files.h"
#include "foundation/text.h"
#include "platform/file_ops.h"
#include "records/verified_store_reader.h"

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

// The part of a file's path below the root, a whole component at a time ("minecraft2" is not
// below "minecraft"), or none. Letter case counts: on a case-sensitive file system two such
// names are two files. An empty root takes every path as it is.
std::optional<std::string_view> below_root(std::string_view root, std::string_view file) {
  if (root.empty()) return file;
  if (!file.starts_with(root)) return std::nullopt;
  if (root.back() == '/') return file.substr(root.size());
  if (file.size() <= root.size() + 1 || file[root.size()] != '/') return std::nullopt;
  return file.substr(root.size() + 1);
}

// A key as the file holds it: below the root as it is, or a whole path (an earlier launcher's
// form) taken over when it lies below the root.
std::optional<std::string> key_from_file(const std::string& root, std::string&& key) {
  if (!key.starts_with('/')) return key.empty() ? std::nullopt : std::optional(std::move(key));
  const auto below = below_root(root, key);
  if (!below || below->empty()) return std::nullopt;
  return std::string(*below);
}

}  // namespace

VerifiedStoreRegistry::Handle::~Handle() {
  if (registry_ != nullptr) registry_->release(file_);
}

VerifiedStoreRegistry::Handle VerifiedStoreRegistry::open(const std::filesystem::path& store_file,
                                                          const std::filesystem::path& root) {
  std::unique_lock lock(mutex_);
  auto open_store = std::ranges::find(stores_, store_file, &OpenStore::file);
  if (open_store != stores_.end()) {
    ++open_store->references;
    return Handle(*this, store_file);
  }
  std::string root_path = root_text(root);
  Entries entries = load_entries(store_file, root_path);
  stores_.push_back(OpenStore{store_file, std::move(root_path), std::move(entries), 1, false});
  return Handle(*this, store_file);
}

VerifiedStoreRegistry::Entries VerifiedStoreRegistry::load_entries(const std::filesystem::path& store_file,
                                                                   const std::string& root) {
  std::optional<ClosedStore> closed = std::exchange(closed_, std::nullopt);
  const std::optional<Stamp> stamp = read_stamp(store_file);
  if (closed && stamp && closed->file == store_file && closed->root == root && closed->length == stamp->length &&
      closed->modified_ns == stamp->modified_ns) {
    return std::move(closed->entries);
  }
  Entries entries;
  auto text = read_file(store_file);
  if (!text) return entries;
  // The launcher's own form straight into the map; anything else through the record kit.
  const std::optional<std::uint32_t> version =
      read_verified_store_entries(*text, [&](std::string&& key, VerifiedEntry&& entry) {
        if (auto own = key_from_file(root, std::move(key))) entries.insert_or_assign(std::move(*own), std::move(entry));
      });
  if (version) {
    if (*version != 1) entries.clear();
    return entries;
  }
  entries.clear();
  if (auto parsed = parse_verified_store(*text); parsed && parsed->version == 1) {
    for (auto& [key, entry] : parsed->entries) {
      std::string path = key;
      if (auto own = key_from_file(root, std::move(path))) entries.insert_or_assign(std::move(*own), std::move(entry));
    }
  }
  return entries;
}

bool VerifiedStoreRegistry::is_verified(const std::filesystem::path& file, std::string_view expected_digest) const {
  const std::string& path = file.native();
  std::optional<VerifiedEntry> known;
  {
    std::shared_lock lock(mutex_);
    for (const OpenStore& store : stores_) {
      if (store.entries.empty()) continue;
      const auto key = below_root(store.root, path);
      if (!key) continue;
      const auto entry = store.entries.find(std::string(*key));
      if (entry == store.entries.end()) continue;
      // The first store that holds the file answers; its metadata is read outside the lock.
      if (!equals_ignoring_ascii_case(entry->second.hash, expected_digest)) return false;
      known = VerifiedEntry{entry->second.len, entry->second.modified, {}};
      break;
    }
  }
  if (!known) return false;
  const std::optional<Stamp> stamp = read_stamp(file);
  return stamp && stamp->length == known->len && stamp->modified_ns == known->modified;
}

void VerifiedStoreRegistry::record_verified(const std::filesystem::path& file, std::string_view digest) {
  const std::string& path = file.native();
  const std::optional<Stamp> stamp = read_stamp(file);
  if (!stamp) return;
  std::unique_lock lock(mutex_);
  for (OpenStore& store : stores_) {
    const auto key = below_root(store.root, path);
    if (!key) continue;
    store.entries.insert_or_assign(std::string(*key), VerifiedEntry{stamp->length, stamp->modified_ns, ascii_lower(digest)});
    store.dirty = true;
    return;
  }
}

void VerifiedStoreRegistry::release(const std::filesystem::path& store_file) {
  std::unique_lock lock(mutex_);
  const auto store = std::ranges::find(stores_, store_file, &OpenStore::file);
  if (store == stores_.end()) return;
  if (store->dirty) {
    // What the store is about to vouch for must be on the disk before the store says so. A failed
    // sync or write keeps the entries in memory; the next write after a change carries them.
    const std::filesystem::path synced = store->root.empty() ? std::filesystem::path(".") : std::filesystem::path(store->root);
    if (platform::sync_file_system(synced)) {
      const VerifiedStore record{1, {store->entries.begin(), store->entries.end()}};
      (void)write_atomic(store->file, serialize_verified_store(record));
    }
    store->dirty = false;
  }
  if (store->references > 0) --store->references;
  if (store->references > 0) return;
  if (const std::optional<Stamp> stamp = read_stamp(store->file)) {
    closed_ = ClosedStore{store->file, store->root, stamp->length, stamp->modified_ns, std::move(store->entries)};
  }
  stores_.erase(store);
}

bool RememberingVerifiedFiles::is_verified(const std::filesystem::path& file, std::string_view expected_digest) const {
  if (!store_.is_verified(file, expected_digest)) return false;
  remember(file, expected_digest);
  return true;
}

void RememberingVerifiedFiles::record_verified(const std::filesystem::path& file, std::string_view digest) {
  store_.record_verified(file, digest);
  remember(file, digest);
}

RememberingVerifiedFiles::Shard& RememberingVerifiedFiles::shard_of(const std::string& path) const {
  return shards_[std::hash<std::string>{}(path) % kShards];
}

bool RememberingVerifiedFiles::checked(const std::filesystem::path& file, std::string_view digest) const {
  Shard& shard = shard_of(file.native());
  std::lock_guard lock(shard.mutex);
  const auto found = shard.checked.find(file.native());
  return found != shard.checked.end() && equals_ignoring_ascii_case(found->second, digest);
}

void RememberingVerifiedFiles::remember(const std::filesystem::path& file, std::string_view digest) const {
  std::string lower = ascii_lower(digest);
  Shard& shard = shard_of(file.native());
  std::lock_guard lock(shard.mutex);
  shard.checked.insert_or_assign(file.native(), std::move(lower));
}

VerifiedStoreRegistry& verified_stores() {
  static VerifiedStoreRegistry registry;
  return registry;
}

std::filesystem::path verified_store_file(const std::filesystem::path& data_dir) {
  return data_dir / "minecraft" / "verified-files.json";
}

}  // namespace zenvar

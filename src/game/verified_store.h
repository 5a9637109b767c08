#pragma once

// The stores of already verified files: for each file, the digest it was verified against and
// its size and last-write time at that moment, kept in minecraft/verified-files.json. A store is
// loaded when first opened, shared by every thread through one process-wide registry, and
// written back when a holder releases it after a change. Entries are keyed by the file's path
// relative to the store's root (the data folder), so a moved data folder keeps its store; keys
// written by earlier launchers as whole paths are taken over when they lie below the root.
//
// A lookup reads the file's metadata outside the registry's lock, and many threads look up at
// once. Before a changed store is written, the file system of its root is synced: downloads
// into a store's root rename their files into place without a sync of their own, and nothing
// they wrote is recorded on disk before it is durable.

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/verified_files.h"
#include "records/installation_records.h"

namespace zenvar {

class VerifiedStoreRegistry final : public VerifiedFiles {
 public:
  // One reference to an open store; ending it releases the reference.
  class Handle {
   public:
    Handle(VerifiedStoreRegistry& registry, std::filesystem::path file) : registry_(&registry), file_(std::move(file)) {}
    Handle(Handle&& other) noexcept : registry_(std::exchange(other.registry_, nullptr)), file_(std::move(other.file_)) {}
    Handle& operator=(Handle&&) = delete;
    Handle(const Handle&) = delete;
    ~Handle();

   private:
    VerifiedStoreRegistry* registry_;
    std::filesystem::path file_;
  };

  // Opens the store file (or adds a reference to it when already open). A missing, unreadable
  // or malformed file, or one of another format version, gives an empty store. `root` is the
  // data folder: the store answers for the files below it.
  Handle open(const std::filesystem::path& store_file, const std::filesystem::path& root);

  bool is_verified(const std::filesystem::path& file, std::string_view expected_digest) const override;
  void record_verified(const std::filesystem::path& file, std::string_view digest) override;

 private:
  using Entries = std::unordered_map<std::string, VerifiedEntry>;

  struct OpenStore {
    std::filesystem::path file;
    std::string root;  // the data folder's path text, without a trailing separator
    Entries entries;   // keyed by the path below the root
    std::size_t references = 0;
    bool dirty = false;
  };

  // The entries of a store whose last holder has gone, with the size and time its file had
  // then: opened again while the file is unchanged, the store is not read and parsed anew.
  struct ClosedStore {
    std::filesystem::path file;
    std::string root;
    std::uint64_t length = 0;
    std::uint64_t modified_ns = 0;
    Entries entries;
  };

  // Writes the store when it changed, drops the reference, forgets the store at the last one.
  void release(const std::filesystem::path& store_file);
  Entries load_entries(const std::filesystem::path& store_file, const std::string& root);

  mutable std::shared_mutex mutex_;
  std::vector<OpenStore> stores_;
  std::optional<ClosedStore> closed_;
};

// A view of another store that also remembers every file it vouched for or that was recorded
// through it: a launch checks each of its files once, and its receipt then needs no second look
// at them. Safe to use from several threads at once.
class RememberingVerifiedFiles final : public VerifiedFiles {
 public:
  explicit RememberingVerifiedFiles(VerifiedFiles& store) : store_(store) {}

  bool is_verified(const std::filesystem::path& file, std::string_view expected_digest) const override;
  void record_verified(const std::filesystem::path& file, std::string_view digest) override;

  // Whether the file was found good for this digest (letter case aside) through this view.
  bool checked(const std::filesystem::path& file, std::string_view digest) const;

 private:
  void remember(const std::filesystem::path& file, std::string_view digest) const;

  // The eight workers of a launch remember at once: the paths are spread over shards, each
  // with its own lock.
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, std::string> checked;  // path → digest in lower case
  };
  static constexpr std::size_t kShards = 32;
  Shard& shard_of(const std::string& path) const;

  VerifiedFiles& store_;
  mutable std::array<Shard, kShards> shards_;
};

// The process-wide registry.
VerifiedStoreRegistry& verified_stores();

// The store file of a data folder: minecraft/verified-files.json.
std::filesystem::path verified_store_file(const std::filesystem::path& data_dir);

}  // namespace zenvar

#pragma once

// Reading a loader installer or a processor jar: a zip archive whose entries are read whole
// under a cap, or streamed, under a cap, into a file that only takes its name once whole.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/digest.h"
#include "foundation/error.h"

namespace zenvar {

class InstallerArchive {
 public:
  // The archive reader's error when the file cannot be read as a zip archive.
  static Result<InstallerArchive> open(const std::filesystem::path& path);

  InstallerArchive(InstallerArchive&&) noexcept;
  InstallerArchive& operator=(InstallerArchive&&) noexcept;
  ~InstallerArchive();

  std::uint64_t entry_count() const;
  // The name of the entry at an index, as stored; empty when unreadable.
  std::string entry_name(std::uint64_t index) const;

  // Whether an entry of that exact name exists and can be opened.
  bool contains(std::string_view name) const;
  // At most the first `limit` decompressed bytes of the named entry.
  Result<std::string> read_start(std::string_view name, std::size_t limit) const;
  // The decompressed bytes of the entry of that exact name: "Kurulum programında {name} yok"
  // (the reader's not-found error as its cause) when there is none, "{name} çok büyük." above
  // `cap` bytes.
  Result<std::string> read(std::string_view name, std::uint64_t cap) const;
  // The digest of the named entry's bytes, under the same cap.
  Result<std::string> digest(std::string_view name, std::uint64_t cap, DigestAlgorithm algorithm) const;
  // Streams the named entry into the target (its folders created), replacing whatever is there
  // in one rename once the whole entry is written; under the same cap.
  Status extract(std::string_view name, const std::filesystem::path& target, std::uint64_t cap) const;

 private:
  struct State;
  explicit InstallerArchive(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zenvar

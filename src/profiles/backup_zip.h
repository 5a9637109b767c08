#pragma once

// The zip files of settings backups: reading entries with a bound on what is held in memory, and
// writing an archive whose entries are streamed from the settings files without following links.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/error.h"
#include "foundation/safe_open.h"
#include "foundation/zip_reading.h"

namespace zenvar {

// A backup zip opened for reading; the archive itself is opened without following a link.
class BackupZipReader {
 public:
  static Result<BackupZipReader> open(const std::filesystem::path& path);

  bool contains(std::string_view name) const;
  // The index of the entry named exactly so, or the zip reader's error for a missing entry.
  Result<std::uint64_t> locate(std::string_view name) const;
  // The uncompressed size the archive declares for the entry.
  Result<std::uint64_t> declared_size(std::uint64_t index) const;
  // At most the first `limit` bytes of the entry; the checksum is only checked when the entry
  // ends within them.
  Result<std::string> read_prefix(std::uint64_t index, std::uint64_t limit) const;
  // The entry's whole content, which may not go beyond `declared_size`: at most one byte more
  // is read, so a damaged or hand-made entry cannot make the reader hold more than declared.
  Result<std::string> read_whole(std::uint64_t index, std::uint64_t declared_size) const;

 private:
  explicit BackupZipReader(ZipArchive archive) : archive_(std::move(archive)) {}

  ZipArchive archive_;
};

// Writes a new archive at `archive_path` (replacing any file of that name): first `manifest`
// under `manifest_name`, then one entry for each file, named by its path below `source_folder`
// and in that order, its content streamed from disk when the archive is finished: reached name
// by name, never through a link, and only a regular file. Every entry is deflated at the default
// level and dated 1980-01-01 00:00:00 (DOS date 0x0021, time 0). The archive is flushed to disk
// before this returns. A settings file that cannot be opened or read fails the write with an
// error naming it.
Status write_backup_archive(const std::filesystem::path& archive_path, std::string_view manifest_name,
                            std::string_view manifest, int source_folder, std::span<const std::string> files);

}  // namespace zenvar

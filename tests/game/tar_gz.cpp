/*
 * Builds a gzip-compressed tar archive in memory: libarchive hands its compressed output to a
 * write callback that appends it to a std::string, which is then returned. An entry becomes a
 * header, followed by data when it is a non-empty file. Statuses of the writer calls go through
 * one checker that turns errors into exceptions, and smart pointers free the libarchive objects
 * when one is thrown.
 */
#include "tar_gz.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>
#include <sys/types.h>

namespace zenvar::testing {
namespace {

// The returned count tells libarchive how much of the block was taken; the full length means
// nothing is left to hand over again.
la_ssize_t append(archive*, void* output, const void* bytes, std::size_t length) {
  static_cast<std::string*>(output)->append(static_cast<const char*>(bytes), length);
  return static_cast<la_ssize_t>(length);
}

// Statuses are negative on trouble: a warning (-20) passes, while ARCHIVE_FAILED (-25) and
// ARCHIVE_FATAL (-30) throw.
void check(archive* writer, int status, const char* step) {
  if (status < ARCHIVE_WARN) {
    const char* text = archive_error_string(writer);
    throw std::runtime_error(std::string("tar.gz: ") + step + ": " + (text != nullptr ? text : "failed"));
  }
}

}  // namespace

std::string tar_gz(const std::vector<TarEntry>& entries) {
  std::string output;
  // Declared after `output` so it is destroyed first: freeing an unclosed writer may still flush
  // into the string.
  std::unique_ptr<archive, decltype(&archive_write_free)> owner(archive_write_new(), &archive_write_free);
  archive* writer = owner.get();
  check(writer, archive_write_add_filter_gzip(writer), "gzip");
  check(writer, archive_write_set_format_pax_restricted(writer), "format");
  // Every block written at once, so the last one is not padded beyond what tar needs.
  check(writer, archive_write_set_bytes_in_last_block(writer, 1), "last block");
  check(writer, archive_write_open2(writer, &output, nullptr, append, nullptr, nullptr), "open");
  for (const TarEntry& e : entries) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.name.c_str());
    archive_entry_set_perm(entry.get(), static_cast<mode_t>(e.mode));
    switch (e.kind) {
      case TarEntry::Kind::File:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // The size has to be known before the header is written, because a tar header carries it
        // ahead of the data.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.content.size()));
        break;
      case TarEntry::Kind::Folder:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        break;
      case TarEntry::Kind::Symlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), e.content.c_str());
        break;
      case TarEntry::Kind::Hardlink:
        // A hard link is a regular entry with a link target, so no data follows its header.
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_hardlink(entry.get(), e.content.c_str());
        break;
    }
    check(writer, archive_write_header(writer, entry.get()), "entry header");
    if (e.kind == TarEntry::Kind::File && !e.content.empty()) {
      if (archive_write_data(writer, e.content.data(), e.content.size()) < 0) check(writer, ARCHIVE_FATAL, "entry data");
    }
  }
  // Closing flushes the end of the archive and the gzip trailer into `output`, so it must come
  // before the return.
  check(writer, archive_write_close(writer), "close");
  return output;
}

}  // namespace zenvar::testing

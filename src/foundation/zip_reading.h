#pragma once

// Opening a zip archive for reading through libzip, shared by every reader of archives, and the
// text of an archive's failure.

#include <zip.h>

#include <filesystem>
#include <memory>

#include "foundation/error.h"

namespace zenvar {

struct ZipArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
// An archive opened read-only; discarded (nothing written back) when dropped.
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;

struct ZipEntryCloser {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
// One entry of an open archive, opened for reading.
using ZipEntry = std::unique_ptr<zip_file_t, ZipEntryCloser>;

// libzip's text for one of its error codes.
Error zip_code_error(int code);

// The last failure of an archive being written to `path`: a common system failure (a full disk,
// say) as file_error names it, any other with libzip's text.
Error zip_archive_error(zip_t* archive, const std::filesystem::path& path);

// Opens the file read-only as a zip archive; `extra_open_flags` are added to the open(2) flags
// (O_NOFOLLOW, for one). Failures carry the system's or the archive reader's text.
Result<ZipArchive> open_zip_for_reading(const std::filesystem::path& path, int extra_open_flags = 0);

}  // namespace zenvar

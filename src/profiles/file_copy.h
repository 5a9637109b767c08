#pragma once

// Copying the content of one open file into another, for the copies of profile folders and of
// the older data folder.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <span>

#include "foundation/error.h"

namespace zenvar {

// The size of the pieces a copy moves; one buffer of it serves a whole tree.
inline constexpr std::size_t kCopyPieceBytes = 64 * 1024;

// An open file of a copy and the path it was opened at, which a failure names.
struct OpenFile {
  int fd;
  const std::filesystem::path& path;
};

// Streams everything left to read from `from` into `to` through `buffer`. A set cancel flag
// (when one is given) stops the copy between pieces with "İşlem iptal edildi."; a failure to
// read names the source, a failure to write the destination.
Status copy_content(OpenFile from, OpenFile to, std::span<char> buffer, const std::atomic<bool>* cancel);

}  // namespace zenvar

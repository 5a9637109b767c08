#pragma once

// Copying the content of one open file into another, for the copies of profile folders and of
// the older data folder.

#include <atomic>
#include <cstddef>
#include <span>

#include "foundation/error.h"

namespace zenvar {

// The size of the pieces a copy moves; one buffer of it serves a whole tree.
inline constexpr std::size_t kCopyPieceBytes = 64 * 1024;

// Streams everything left to read from `from` into `to` through `buffer`. A set cancel flag
// (when one is given) stops the copy between pieces with "İşlem iptal edildi."; a failure to
// read or write carries the system's text.
Status copy_content(int from, int to, std::span<char> buffer, const std::atomic<bool>* cancel);

}  // namespace zenvar

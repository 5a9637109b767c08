#pragma once

#include <filesystem>

namespace zenvar::platform {

// True when the path itself (not what it may point to) is a link: a symbolic link, or an
// entry that is no regular file or folder (a FIFO, a socket, a character or block device),
// which the launcher never reads through or walks into. A missing or unreadable path is
// not a link.
bool is_link(const std::filesystem::path& path);

}  // namespace zenvar::platform

#pragma once

// The chat client's local presence connection: a stream socket of the desktop chat client,
// used only when it belongs to the current user.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"

namespace zenvar::platform {

// A connected local stream; every read and write is bounded by the given time.
class LocalStream {
 public:
  virtual ~LocalStream() = default;
  virtual Status write_all(std::string_view bytes, std::chrono::milliseconds limit) = 0;
  // Exactly `count` bytes.
  virtual Result<std::string> read_exact(std::size_t count, std::chrono::milliseconds limit) = 0;
};

// Where the chat client listens, in the order tried: discord-ipc-0 to -9 under
// $XDG_RUNTIME_DIR, then $TMPDIR, then /tmp.
std::vector<std::filesystem::path> chat_socket_candidates();

// Connects to the first candidate that accepts and whose owner (the peer's credentials) is the
// current user; sockets of another user are passed over.
Result<std::unique_ptr<LocalStream>> connect_chat_socket(const std::vector<std::filesystem::path>& candidates);

}  // namespace zenvar::platform

#pragma once

// The chat client's local presence connection as the presence thread uses it: connect with an
// application id (the handshake), set or clear the activity, read one reply, close. Frames are
// an opcode and a length (both 32-bit little-endian) followed by that many bytes of JSON.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "community/presence_activity.h"
#include "foundation/error.h"
#include "platform/chat_socket.h"

namespace zenvar {

class PresenceClient {
 public:
  virtual ~PresenceClient() = default;
  // Opens the connection and completes the handshake for the application.
  virtual Status connect(std::string_view application_id) = 0;
  // Sends the activity; none clears it.
  virtual Status send_activity(const std::optional<PresenceActivity>& activity) = 0;
  // The "evt" field of the next reply ("" when it has none).
  virtual Result<std::string> read_reply() = 0;
  virtual void close() = 0;
};

using ChatConnector = std::function<Result<std::unique_ptr<platform::LocalStream>>()>;

// Over the chat client's own socket (the current user's only).
std::unique_ptr<PresenceClient> make_chat_ipc_client(
    ChatConnector connect = [] { return platform::connect_chat_socket(platform::chat_socket_candidates()); });

}  // namespace zenvar

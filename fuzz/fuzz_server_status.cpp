// What a game server answers the launcher's status ping: the packet's length as the wire gives
// it, then the packet (its id and the status as JSON), read as the ping reads it. Whatever the
// server says, the status keeps the launcher's bounds and its texts are valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "community/server_status.h"
#include "community/status_ping.h"
#include "foundation/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto length = zenvar::read_varint_slice(bytes);
  if (!length || *length > zenvar::kMaxStatusPacketBytes) return 0;
  const zenvar::ServerStatus status = zenvar::read_status_answer(bytes.substr(0, *length), 42);
  if (!status.online) return 0;
  if (status.players && *status.players > zenvar::kMaxPlayerCount) __builtin_trap();
  for (const auto& text : {status.motd, status.version}) {
    if (text && !zenvar::is_valid_utf8(*text)) __builtin_trap();
  }
  if (status.favicon &&
      (!status.favicon->starts_with(zenvar::kFaviconPrefix) || status.favicon->size() > zenvar::kMaxFaviconBytes)) {
    __builtin_trap();
  }
  return 0;
}

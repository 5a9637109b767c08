// What any local program can send the client mod's bridge: the bytes of a request, given to the
// bridge's reader in pieces as a connection would deliver them (the first byte chooses the piece
// size). A request that is read must keep the reader's bounds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zclient/bridge_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] * (zenvar::kBridgeReadPiece - 1) / 255;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  zenvar::BridgeRequestReader reader;
  while (!rest.empty() && reader.progress() == zenvar::BridgeRequestReader::Progress::NeedMore) {
    const std::size_t length = std::min(piece, rest.size());
    reader.take(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  if (reader.progress() == zenvar::BridgeRequestReader::Progress::Complete) {
    const zenvar::BridgeRequest& request = reader.request();
    if (request.body.size() != request.content_length || request.body.size() > zenvar::kBridgeMaxBody) __builtin_trap();
    if (request.method.empty() || request.path.empty()) __builtin_trap();
    static_cast<void>(zenvar::bridge_request_allowed(request, std::string(64, 'a'), 4242));
  }
  return 0;
}

#pragma once

// The bridge: a small HTTP/1.1 server on 127.0.0.1, on a port the system chooses, through which
// the running client mod talks to the launcher. One thread accepts connections and reads their
// requests; requests that have arrived are answered on a few reused threads. At most 16
// connections at a time, one request each, every request's head and body within one deadline.
// It runs until the process ends.

#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/error.h"
#include "zclient/bridge_context.h"

namespace zenvar {

inline constexpr std::uint32_t kBridgeMaxConnections = 16;

struct BridgeEndpoint {
  std::uint16_t port = 0;
  std::string token;
};

// Binds, makes the token, writes bridge.json and starts the listener; the first failure ends it
// with nothing left listening.
Result<BridgeEndpoint> open_bridge(BridgeServices services, const std::filesystem::path& data_dir);

// The same for start-up, which goes on without a bridge: a failure is written to standard error.
void start_bridge(BridgeServices services, const std::filesystem::path& data_dir);

}  // namespace zenvar

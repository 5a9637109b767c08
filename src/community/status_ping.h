#pragma once

// The game's server-list status ping over TCP: the handshake and the status request, the one
// JSON answer, and the round-trip time until its first bytes. The host and port come from the
// list entry, or, when it names no port, from the address's SRV record.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "community/server_status.h"
#include "foundation/error.h"
#include "platform/srv_lookup.h"
#include "records/server_records.h"

namespace zenvar {

inline constexpr std::uint16_t kDefaultGamePort = 25565;
inline constexpr std::int32_t kStatusProtocolVersion = 767;
// The largest answer packet accepted, checked before any room is reserved for it.
inline constexpr std::uint32_t kMaxStatusPacketBytes = 300'000;

struct PingTimeouts {
  std::chrono::milliseconds connect{4000};
  // Each send and each wait for answer bytes.
  std::chrono::milliseconds io{4000};
  // The whole exchange after the connection is made, so a server that trickles its answer
  // cannot hold a ping for long.
  std::chrono::milliseconds exchange{12000};
};

using SrvLookup = std::function<Result<std::vector<platform::SrvRecord>>(std::string_view name)>;

struct PingOptions {
  PingTimeouts timeouts;
  SrvLookup srv_lookup = platform::query_srv_records;
};

struct PingTarget {
  std::string host;
  std::uint16_t port = kDefaultGamePort;

  friend bool operator==(const PingTarget&, const PingTarget&) = default;
};

// The entry's address and port; without a port, the target of the SRV record of
// "_minecraft._tcp.<address>" with the lowest priority (the first on a tie) when its name,
// without trailing dots and in lower case, passes the host rule; else the address and 25565.
PingTarget choose_ping_target(const Server& server, const SrvLookup& srv_lookup);

// The protocol's variable-length integer.
std::string encode_varint(std::uint32_t value);
// Reads one from the front of the bytes and advances past it; none when the bytes end inside
// it or a fifth byte has its top bit set.
std::optional<std::uint32_t> read_varint_slice(std::string_view& bytes);
// A packet: its length, then the id 0x00 and the payload.
std::string frame_status_packet(std::string_view payload);
// The handshake packet for the host and port actually contacted, then the status request.
std::string status_request_bytes(const PingTarget& target);
// The server's answer packet after its length: the id 0x00, then the status as a JSON text; the
// status it holds, or offline when it holds none.
ServerStatus read_status_answer(std::string_view packet, std::uint32_t latency_ms);

// Pings every server at once on the calling thread and answers their statuses in the same
// order; a server that cannot be resolved, reached or understood is offline. Never fails.
std::vector<ServerStatus> ping_servers(std::span<const Server> servers, const PingOptions& options = {});
ServerStatus ping_server(const Server& server, const PingOptions& options = {});

}  // namespace zenvar

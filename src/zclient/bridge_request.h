#pragma once

// One request of the bridge's small HTTP/1.1 dialect, read from a connected socket, and the
// answer written back. Reading is bounded everywhere: 1,024-byte reads, each waiting at most
// five seconds, a header of at most 16,384 bytes and a body of at most 8,192.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zenvar {

inline constexpr std::size_t kBridgeReadPiece = 1024;
inline constexpr std::size_t kBridgeMaxHeader = 16384;
inline constexpr std::size_t kBridgeMaxBody = 8192;
inline constexpr std::chrono::seconds kBridgeReadTimeout{5};

struct BridgeRequest {
  std::string method;
  std::string path;  // whole, a query string included
  std::string authorization;
  std::string host;
  std::uint64_t content_length = 0;
  std::string body;  // exactly content_length bytes
};

// Reads one request from the socket; nothing on any failure (a time-out, the peer closing, a
// header too long or not UTF-8, a request line without method and path, a bad Content-Length,
// a body too long or cut short).
std::optional<BridgeRequest> read_bridge_request(int socket, std::chrono::milliseconds read_timeout = kBridgeReadTimeout);

// The request carries "Bearer <token>" and a Host of 127.0.0.1:<port> or localhost:<port>.
bool bridge_request_allowed(const BridgeRequest& request, std::string_view token, std::uint16_t port);

// The whole answer: status line, the fixed headers, and the compact JSON body.
std::string bridge_response_text(std::string_view status, const nlohmann::json& body);
// Writes it; a failed write (the peer gone) is the caller's to ignore.
bool write_json_response(int socket, std::string_view status, const nlohmann::json& body);

}  // namespace zenvar

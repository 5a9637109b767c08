#pragma once

// One request of the bridge's small HTTP/1.1 dialect, read from the bytes of a connection as
// they arrive, and the answer written back. Reading is bounded everywhere: pieces of at most
// 1,024 bytes, a header of at most 16,384 bytes and a body of at most 8,192; the server bounds
// the time the whole request may take.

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

struct BridgeRequest {
  std::string method;
  std::string path;  // whole, a query string included
  std::string authorization;
  std::string host;
  std::uint64_t content_length = 0;
  std::string body;  // exactly content_length bytes
};

// Takes a connection's bytes piece by piece until one whole request has arrived or the bytes
// cannot be one (a header too long or not UTF-8, a request line without method and path, a bad
// Content-Length, a body too long).
class BridgeRequestReader {
 public:
  enum class Progress { NeedMore, Complete, Unreadable };

  // The next piece the connection gave (at most kBridgeReadPiece bytes). After Complete or
  // Unreadable, further pieces change nothing.
  Progress take(std::string_view piece);
  Progress progress() const { return progress_; }
  // The request, once Complete.
  const BridgeRequest& request() const { return request_; }

 private:
  Progress progress_ = Progress::NeedMore;
  std::string buffer_;  // the header so far, then the body so far
  std::size_t searched_ = 0;
  bool in_body_ = false;
  BridgeRequest request_;
};

// The request carries "Bearer <token>" and a Host of 127.0.0.1:<port> or localhost:<port>.
bool bridge_request_allowed(const BridgeRequest& request, std::string_view token, std::uint16_t port);

// The whole answer: status line, the fixed headers, and the compact JSON body.
std::string bridge_response_text(std::string_view status, const nlohmann::json& body);
// Writes it; a failed write (the peer gone) is the caller's to ignore.
bool write_json_response(int socket, std::string_view status, const nlohmann::json& body);

}  // namespace zenvar

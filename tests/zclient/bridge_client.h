#pragma once

// A small HTTP client for the bridge's tests: it writes exactly the bytes a test gives and reads
// the whole answer until the bridge closes the connection.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zenvar::testing {

struct BridgeAnswer {
  int status = 0;  // 0 when the connection closed without an answer
  std::string headers;
  nlohmann::json body;
};

// A connected socket to 127.0.0.1:port; closed by the destructor.
class BridgeConnection {
 public:
  explicit BridgeConnection(std::uint16_t port);
  ~BridgeConnection();
  BridgeConnection(const BridgeConnection&) = delete;
  BridgeConnection& operator=(const BridgeConnection&) = delete;

  // False once the bridge has closed the connection.
  bool send(std::string_view bytes);
  // Reads until the peer closes; the raw bytes.
  std::string receive_all();
  BridgeAnswer answer();

 private:
  int fd_ = -1;
};

BridgeAnswer parse_bridge_answer(const std::string& raw);

// One whole request with the right Host and token unless the test overrides the headers.
std::string bridge_request_text(std::string_view method, std::string_view path, std::uint16_t port,
                                std::string_view token, std::string_view body = {});

BridgeAnswer bridge_exchange(std::uint16_t port, std::string_view request);

}  // namespace zenvar::testing

#pragma once

// Small loopback TCP helpers of the community tests.

#include <cstdint>
#include <string>

namespace zenvar::testing {

// A TCP port of 127.0.0.1 that was free a moment ago: nothing listens on it, so a connection is
// refused at once, and a listener of the code under test can take it.
std::uint16_t free_tcp_port();

// Sends the bytes to 127.0.0.1:port as a browser would, reads until the peer closes, and gives
// the answer's first line ("" when nothing answered).
std::string exchange_http(std::uint16_t port, const std::string& request);

}  // namespace zenvar::testing

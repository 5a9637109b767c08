#pragma once

// A browser's side of a loopback sign-in: plain HTTP/1.1 to a listener on 127.0.0.1, as the
// browser sends it after the identity platform redirected it there.

#include <cstdint>
#include <string>
#include <string_view>

namespace zenvar::testing {

// Connects to 127.0.0.1:<port>, sends the bytes (half-closing the connection afterwards when
// `end_sending`), and gives everything the server answers until it closes; empty when it closed
// (or reset the connection) without an answer. Gives up after 10 s without news.
std::string http_exchange(std::uint16_t port, std::string_view bytes, bool end_sending = false);

// A connection to 127.0.0.1:<port> that sends nothing, like a browser's spare connection.
class IdleConnection {
 public:
  explicit IdleConnection(std::uint16_t port);
  ~IdleConnection();
  IdleConnection(const IdleConnection&) = delete;
  IdleConnection& operator=(const IdleConnection&) = delete;
  // Waits (at most 10 s) for the server to end the connection; true when it did without a byte.
  bool closed_unanswered();

 private:
  int descriptor_;
};

// A GET of "http://localhost:<port><target>" with a browser's request head.
std::string browse(std::string_view address);

// The body of an HTTP answer (what follows the empty line), and its status line.
std::string answer_body(std::string_view answer);
std::string answer_status(std::string_view answer);

}  // namespace zenvar::testing

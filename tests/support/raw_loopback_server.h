#pragma once

// A TCP listener on 127.0.0.1 that never speaks TLS or HTTP, for the connections a scripted
// HTTPS server cannot give: it accepts every connection and then, as its behaviour says, keeps
// it open without a word (a server that accepts and never answers) or resets it once the client
// has sent its first bytes (a connection reset by its peer). The HTTP client reaches it through
// the test hooks, like the fake HTTPS server:
//
//   RawLoopbackServer silent(RawLoopbackServer::Behaviour::Silent);
//   ScopedHttpTestHooks hooks(silent.connect_to(), TestCertificates::shared()->ca_file());

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zenvar::testing {

class RawLoopbackServer {
 public:
  enum class Behaviour { Silent, Reset };

  // Listens on a free port of 127.0.0.1. Throws std::runtime_error when it cannot.
  explicit RawLoopbackServer(Behaviour behaviour);
  // Closes every connection and the listener, and joins the server's thread.
  ~RawLoopbackServer();
  RawLoopbackServer(const RawLoopbackServer&) = delete;
  RawLoopbackServer& operator=(const RawLoopbackServer&) = delete;

  int port() const { return port_; }
  // "host:443:127.0.0.1:<port>" for every host the test certificates serve.
  std::vector<std::string> connect_to() const;
  // How many connections it has accepted so far.
  std::size_t connections() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  int port_ = 0;
};

// A port of 127.0.0.1 that nothing listens on (bound for a moment and let go), so a connection
// to it is refused.
int closed_loopback_port();

}  // namespace zenvar::testing

#include "support/raw_loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "support/test_certificates.h"

namespace zenvar::testing {
namespace {

constexpr int kReadWaitMilliseconds = 10'000;

// A socket bound to a free port of 127.0.0.1, listening when asked.
int bound_loopback_socket(int& port, bool listening) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) throw std::runtime_error("raw loopback server: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      (listening && ::listen(socket, 16) != 0)) {
    ::close(socket);
    throw std::runtime_error("raw loopback server: no free port on 127.0.0.1");
  }
  port = ntohs(address.sin_port);
  return socket;
}

// Waits for the client's first bytes, then closes with a reset instead of an orderly end.
void reset_after_first_bytes(int connection, int stop) {
  pollfd waits[2] = {{connection, POLLIN, 0}, {stop, POLLIN, 0}};
  if (::poll(waits, 2, kReadWaitMilliseconds) > 0 && (waits[0].revents & POLLIN) != 0) {
    char buffer[4096];
    static_cast<void>(::read(connection, buffer, sizeof buffer));
  }
  const linger reset{.l_onoff = 1, .l_linger = 0};
  ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(connection);
}

}  // namespace

struct RawLoopbackServer::State {
  Behaviour behaviour;
  int listener = -1;
  int stop = -1;  // an eventfd, readable once the server stops
  std::vector<int> held;  // the silent connections, closed at the end
  std::atomic<std::size_t> accepted{0};
  std::thread thread;

  void serve() {
    for (;;) {
      pollfd waits[2] = {{listener, POLLIN, 0}, {stop, POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0) continue;
      if ((waits[1].revents & POLLIN) != 0) return;
      const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      ++accepted;
      if (behaviour == Behaviour::Reset) {
        reset_after_first_bytes(connection, stop);
      } else {
        held.push_back(connection);
      }
    }
  }
};

RawLoopbackServer::RawLoopbackServer(Behaviour behaviour) : state_(std::make_unique<State>()) {
  state_->behaviour = behaviour;
  state_->listener = bound_loopback_socket(port_, true);
  state_->stop = ::eventfd(0, EFD_CLOEXEC);
  if (state_->stop < 0) {
    ::close(state_->listener);
    throw std::runtime_error("raw loopback server: no eventfd");
  }
  state_->thread = std::thread([state = state_.get()] { state->serve(); });
}

RawLoopbackServer::~RawLoopbackServer() {
  const std::uint64_t one = 1;
  static_cast<void>(::write(state_->stop, &one, sizeof one));
  state_->thread.join();
  for (const int connection : state_->held) ::close(connection);
  ::close(state_->listener);
  ::close(state_->stop);
}

std::vector<std::string> RawLoopbackServer::connect_to() const {
  std::vector<std::string> entries;
  for (const std::string_view host : served_hosts()) {
    entries.push_back(std::string(host) + ":443:127.0.0.1:" + std::to_string(port_));
  }
  return entries;
}

std::size_t RawLoopbackServer::connections() const { return state_->accepted.load(); }

int closed_loopback_port() {
  int port = 0;
  ::close(bound_loopback_socket(port, false));
  return port;
}

}  // namespace zenvar::testing

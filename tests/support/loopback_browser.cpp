#include "support/loopback_browser.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace zenvar::testing {

namespace {

// A connected socket that gives up on any wait after 10 s.
int connect_loopback(std::uint16_t port) {
  const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connection < 0) throw std::runtime_error("socket failed");
  timeval limit{10, 0};
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(connection);
    throw std::runtime_error("connect failed");
  }
  return connection;
}

}  // namespace

IdleConnection::IdleConnection(std::uint16_t port) : descriptor_(connect_loopback(port)) {}

IdleConnection::~IdleConnection() { ::close(descriptor_); }

bool IdleConnection::closed_unanswered() {
  char byte = 0;
  const ssize_t count = ::recv(descriptor_, &byte, 1, 0);
  return count == 0 || (count < 0 && errno == ECONNRESET);
}

std::string http_exchange(std::uint16_t port, std::string_view bytes, bool end_sending) {
  const int connection = connect_loopback(port);
  // The server may close before everything is sent (a request it refuses to read): not an error here.
  while (!bytes.empty()) {
    const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  if (end_sending) ::shutdown(connection, SHUT_WR);
  std::string answer;
  char buffer[4096];
  while (true) {
    const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(connection);
  return answer;
}

std::string browse(std::string_view address) {
  constexpr std::string_view kPrefix = "http://localhost:";
  if (!address.starts_with(kPrefix)) throw std::runtime_error("not a loopback address: " + std::string(address));
  std::string_view rest = address.substr(kPrefix.size());
  const std::size_t slash = rest.find('/');
  const int port = std::stoi(std::string(rest.substr(0, slash)));
  const std::string target = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  return http_exchange(static_cast<std::uint16_t>(port),
                       "GET " + target + " HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
                           "\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64)\r\nAccept: text/html\r\n"
                           "Connection: keep-alive\r\n\r\n");
}

std::string answer_body(std::string_view answer) {
  const std::size_t end = answer.find("\r\n\r\n");
  return end == std::string_view::npos ? std::string() : std::string(answer.substr(end + 4));
}

std::string answer_status(std::string_view answer) { return std::string(answer.substr(0, answer.find("\r\n"))); }

}  // namespace zenvar::testing

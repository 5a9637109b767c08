/*
 * Speaks plain HTTP over a blocking loopback socket so that tests control the exact bytes sent. A
 * request is written as text, sent, and the reply is read until the peer closes, then split into
 * status, headers and JSON body. An answer is therefore complete only when the bridge closes the
 * connection; one it kept open would block the reader.
 */
#include "bridge_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace zenvar::testing {

BridgeConnection::BridgeConnection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot connect to the bridge");
  }
}

BridgeConnection::~BridgeConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool BridgeConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the test program.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;  // the bridge may close early on purpose
    // send may take only part of the bytes: if 4 of 10 go out, the loop goes on with the other 6.
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string BridgeConnection::receive_all() {
  std::string raw;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    // Both the peer's close and a read error end here, and what had arrived by then is returned.
    if (got <= 0) return raw;
    raw.append(buffer, static_cast<std::size_t>(got));
  }
}

BridgeAnswer BridgeConnection::answer() { return parse_bridge_answer(receive_all()); }

BridgeAnswer parse_bridge_answer(const std::string& raw) {
  BridgeAnswer answer;
  const std::size_t end = raw.find("\r\n\r\n");
  // HTTP/1.1 and its space take 9 characters and the code 3 more, hence at least 12. Anything
  // shorter, or without the blank line, keeps status 0.
  if (raw.size() < 12 || end == std::string::npos) return answer;
  answer.status = std::stoi(raw.substr(9, 3));
  answer.headers = raw.substr(0, end);
  // Throws when the body is empty or not JSON.
  answer.body = nlohmann::json::parse(raw.substr(end + 4));
  return answer;
}

std::string bridge_request_text(std::string_view method, std::string_view path, std::uint16_t port,
                                std::string_view token, std::string_view body) {
  std::string text;
  text.append(method).append(" ").append(path).append(" HTTP/1.1\r\n");
  text.append("Host: 127.0.0.1:").append(std::to_string(port)).append("\r\n");
  text.append("Authorization: Bearer ").append(token).append("\r\n");
  if (!body.empty()) text.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
  text.append("\r\n").append(body);
  return text;
}

BridgeAnswer bridge_exchange(std::uint16_t port, std::string_view request) {
  BridgeConnection connection(port);
  // The result is ignored because an answer may be waiting even when the bridge stopped reading
  // early.
  connection.send(request);
  return connection.answer();
}

}  // namespace zenvar::testing

#include "zclient/bridge_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "records/json/document.h"
#include "zclient/bridge_file.h"
#include "zclient/bridge_request.h"
#include "zclient/bridge_routes.h"

namespace zenvar {
namespace {

constexpr std::string_view kOk = "200 OK";
constexpr std::string_view kBadRequest = "400 Bad Request";
constexpr std::string_view kForbidden = "403 Forbidden";

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&&) = delete;
  Socket(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

struct Listener {
  Socket socket;
  std::uint16_t port;
};

Result<Listener> bind_loopback() {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) return std::unexpected(Error::from_errno(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.get(), SOMAXCONN) != 0) {
    return std::unexpected(Error::from_errno(errno));
  }
  socklen_t length = sizeof address;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return std::unexpected(Error::from_errno(errno));
  }
  return Listener{std::move(socket), ntohs(address.sin_port)};
}

nlohmann::json error_body(std::string_view text) { return nlohmann::json{{"error", text}}; }

struct Shared {
  std::shared_ptr<BridgeContext> context;
  std::string token;
  std::uint16_t port = 0;
  std::atomic<std::uint32_t> active{0};
};

// Ends our side, then reads what the peer still sends for a short while, so that closing with
// unread bytes does not reset the connection before the peer has read the answer.
void close_gracefully(Socket socket) {
  constexpr std::size_t kMaxDrained = 1 << 20;
  constexpr auto kDrainTime = std::chrono::milliseconds(500);
  ::shutdown(socket.get(), SHUT_WR);
  const auto deadline = std::chrono::steady_clock::now() + kDrainTime;
  timeval wait{0, 100'000};
  ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char discard[4096];
  std::size_t drained = 0;
  while (drained < kMaxDrained && std::chrono::steady_clock::now() < deadline) {
    const ssize_t got = ::recv(socket.get(), discard, sizeof discard, 0);
    if (got <= 0) break;
    drained += static_cast<std::size_t>(got);
  }
}

void bridge_connection(std::shared_ptr<Shared> shared, Socket socket) {
  // Only a request that could not be read may leave bytes unread behind it.
  if (!handle_bridge_connection(*shared->context, socket.get(), shared->token, shared->port)) {
    close_gracefully(std::move(socket));
  }
  { const Socket closing = std::move(socket); }
  shared->active.fetch_sub(1);
}

[[noreturn]] void bridge_listener(Socket listener, std::shared_ptr<Shared> shared) {
  for (;;) {
    const int accepted = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) continue;
    Socket connection(accepted);
    // Only this thread raises the count, so the test and the raise need no common lock.
    if (shared->active.load() >= kBridgeMaxConnections) continue;  // closed unanswered
    shared->active.fetch_add(1);
    try {
      std::thread(bridge_connection, shared, std::move(connection)).detach();
    } catch (const std::system_error&) {
      shared->active.fetch_sub(1);  // the connection was closed with the failed thread's argument
    }
  }
}

}  // namespace

bool handle_bridge_connection(BridgeContext& context, int socket, std::string_view token, std::uint16_t port) {
  const auto request = read_bridge_request(socket, context.services.read_timeout);
  if (!request) {
    write_json_response(socket, kBadRequest, error_body("İstek okunamadı."));
    return false;
  }
  if (!bridge_request_allowed(*request, token, port)) {
    write_json_response(socket, kForbidden, error_body("Yetkisiz istek."));
    return true;
  }
  nlohmann::json body = nullptr;
  if (!request->body.empty()) {
    auto parsed = json::parse_value(request->body);
    if (!parsed) {
      write_json_response(socket, kBadRequest, error_body(parsed.error().text()));
      return true;
    }
    body = std::move(*parsed);
  }
  const BridgeHandler handler = find_bridge_route(request->method, request->path);
  if (handler == nullptr) {
    write_json_response(socket, kBadRequest, error_body(kUnknownBridgeRequestText));
    return true;
  }
  const Result<nlohmann::json> answer = handler(context, body);
  if (answer) {
    write_json_response(socket, kOk, *answer);
  } else {
    write_json_response(socket, kBadRequest, error_body(answer.error().text()));
  }
  return true;
}

Result<BridgeEndpoint> open_bridge(BridgeServices services, const std::filesystem::path& data_dir) {
  auto listener = bind_loopback();
  if (!listener) return std::unexpected(listener.error());
  auto token = make_bridge_token();
  if (!token) return std::unexpected(token.error());
  if (Status written = write_bridge_file(data_dir, listener->port, *token); !written) {
    return std::unexpected(written.error());
  }
  auto shared = std::make_shared<Shared>();
  shared->context = std::make_shared<BridgeContext>();
  shared->context->services = std::move(services);
  shared->context->data_dir = data_dir;
  shared->token = *token;
  shared->port = listener->port;
  const BridgeEndpoint endpoint{listener->port, std::move(*token)};
  try {
    std::thread(bridge_listener, std::move(listener->socket), std::move(shared)).detach();
  } catch (const std::system_error& error) {
    return std::unexpected(Error::from_error_code(error.code()));
  }
  return endpoint;
}

void start_bridge(BridgeServices services, const std::filesystem::path& data_dir) {
  if (auto opened = open_bridge(std::move(services), data_dir); !opened) {
    fmt::print(stderr, "{}\n", fmt::format("ZClient köprüsü başlatılamadı: {}", opened.error().text()));
  }
}

}  // namespace zenvar

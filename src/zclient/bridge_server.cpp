#include "zclient/bridge_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "records/json/document.h"
#include "zclient/bridge_file.h"
#include "zclient/bridge_request.h"
#include "zclient/bridge_routes.h"

namespace zenvar {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kOk = "200 OK";
constexpr std::string_view kBadRequest = "400 Bad Request";
constexpr std::string_view kForbidden = "403 Forbidden";
constexpr std::string_view kUnreadableText = "İstek okunamadı.";

constexpr std::chrono::milliseconds kDrainTime{500};
constexpr std::size_t kMaxDrained = 1 << 20;

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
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
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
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

// The threads that answer requests once they have arrived: a thread is made only when every
// thread has a job, and is kept for the next; there are never more threads than jobs at once.
class Workers : public std::enable_shared_from_this<Workers> {
 public:
  // False when every thread is busy and no thread could be made; the job is dropped then.
  bool run(std::move_only_function<void()> job) {
    const std::scoped_lock guard(lock_);
    jobs_.push_back(std::move(job));
    if (++working_ <= threads_) {
      wake_.notify_one();
      return true;
    }
    try {
      std::thread([self = shared_from_this()] { self->work(); }).detach();
      ++threads_;
    } catch (const std::system_error&) {
      jobs_.pop_back();
      --working_;
      return false;
    }
    return true;
  }

 private:
  [[noreturn]] void work() {
    std::unique_lock guard(lock_);
    for (;;) {
      wake_.wait(guard, [this] { return !jobs_.empty(); });
      std::move_only_function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      guard.unlock();
      job();
      job = nullptr;
      guard.lock();
      --working_;
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::move_only_function<void()>> jobs_;
  std::size_t working_ = 0;  // jobs waiting or running
  std::size_t threads_ = 0;
};

struct Shared {
  std::shared_ptr<BridgeContext> context;
  std::string token;
  std::uint16_t port = 0;
  std::shared_ptr<Workers> workers = std::make_shared<Workers>();
  // Connections being read or answered; the loop raises it, the loop or a worker lowers it once
  // the connection is closed.
  std::atomic<std::uint32_t> active{0};
};

// The checks, the dispatch and the answer of a request that has arrived.
void answer_request(BridgeContext& context, int socket, const BridgeRequest& request, std::string_view token,
                    std::uint16_t port) {
  if (!bridge_request_allowed(request, token, port)) {
    write_json_response(socket, kForbidden, error_body("Yetkisiz istek."));
    return;
  }
  nlohmann::json body = nullptr;
  if (!request.body.empty()) {
    auto parsed = json::parse_value(request.body);
    if (!parsed) {
      write_json_response(socket, kBadRequest, error_body(parsed.error().text()));
      return;
    }
    body = std::move(*parsed);
  }
  const BridgeHandler handler = find_bridge_route(request.method, request.path);
  if (handler == nullptr) {
    write_json_response(socket, kBadRequest, error_body(kUnknownBridgeRequestText));
    return;
  }
  const Result<nlohmann::json> answer = handler(context, body);
  if (answer) {
    write_json_response(socket, kOk, *answer);
  } else {
    write_json_response(socket, kBadRequest, error_body(answer.error().text()));
  }
}

// A connection whose request is still arriving.
struct Arriving {
  Socket socket;
  Clock::time_point deadline;
  BridgeRequestReader reader;
};

// A connection whose request could not be read: answered, and what the peer still sends is read
// and dropped for a short while, so that closing with unread bytes does not reset the connection
// before the peer has read the answer.
struct Draining {
  Socket socket;
  Clock::time_point until;
  std::size_t drained = 0;
};

enum class Readiness { Waiting, Readable };

// One thread reads every request as its bytes arrive; no connection has a thread while its
// request arrives, and each request has one deadline for its head and body together. Requests
// that have arrived are answered on the workers' threads.
class BridgeLoop {
 public:
  BridgeLoop(Socket listener, std::shared_ptr<Shared> shared)
      : listener_(std::move(listener)), shared_(std::move(shared)) {}

  [[noreturn]] void run() {
    std::vector<pollfd> watched;
    for (;;) {
      watched.clear();
      watched.push_back({listener_.get(), POLLIN, 0});
      for (const Arriving& connection : arriving_) watched.push_back({connection.socket.get(), POLLIN, 0});
      for (const Draining& connection : draining_) watched.push_back({connection.socket.get(), POLLIN, 0});
      if (::poll(watched.data(), watched.size(), wait_in_milliseconds()) < 0) continue;  // interrupted
      const Clock::time_point now = Clock::now();
      std::vector<Readiness> ready;
      ready.reserve(watched.size() - 1);
      for (std::size_t i = 1; i < watched.size(); ++i) {
        ready.push_back(watched[i].revents != 0 ? Readiness::Readable : Readiness::Waiting);
      }
      const std::span<const Readiness> all(ready);
      // The draining list first: reading may add to it.
      drain(all.subspan(arriving_.size()), now);
      read_arriving(all.first(arriving_.size()), now);
      if (watched.front().revents != 0) accept_one(now);
    }
  }

 private:
  int wait_in_milliseconds() const {
    std::optional<Clock::time_point> next;
    for (const Arriving& connection : arriving_) next = std::min(next.value_or(connection.deadline), connection.deadline);
    for (const Draining& connection : draining_) next = std::min(next.value_or(connection.until), connection.until);
    if (!next) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 60'000));
  }

  void read_arriving(std::span<const Readiness> ready, Clock::time_point now) {
    std::deque<Arriving> still;
    for (std::size_t i = 0; i < arriving_.size(); ++i) {
      Arriving& connection = arriving_[i];
      BridgeRequestReader::Progress progress = connection.reader.progress();
      if (ready[i] == Readiness::Readable) progress = read_piece(connection);
      if (progress == BridgeRequestReader::Progress::Complete) {
        hand_over(std::move(connection));
      } else if (progress == BridgeRequestReader::Progress::Unreadable || now >= connection.deadline) {
        refuse(std::move(connection.socket), now);
      } else {
        still.push_back(std::move(connection));
      }
    }
    arriving_ = std::move(still);
  }

  // One read of at most a piece; the peer closing or failing makes the request unreadable.
  static BridgeRequestReader::Progress read_piece(Arriving& connection) {
    char piece[kBridgeReadPiece];
    const ssize_t got = ::recv(connection.socket.get(), piece, sizeof piece, 0);
    if (got > 0) return connection.reader.take(std::string_view(piece, static_cast<std::size_t>(got)));
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return connection.reader.progress();
    return BridgeRequestReader::Progress::Unreadable;
  }

  // The request has arrived: a worker checks and answers it with blocking writes, each waiting at
  // most as long as a request may take to arrive.
  void hand_over(Arriving connection) {
    const int fd = connection.socket.get();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const timeval wait = as_timeval(shared_->context->services.request_deadline);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    auto job = [shared = shared_, socket = std::move(connection.socket),
                request = connection.reader.request()]() mutable {
      answer_request(*shared->context, socket.get(), request, shared->token, shared->port);
      { const Socket closing = std::move(socket); }
      shared->active.fetch_sub(1);
    };
    // Without a thread the request cannot be served: its connection is closed and uncounted.
    if (!shared_->workers->run(std::move(job))) shared_->active.fetch_sub(1);
  }

  // Answers that the request could not be read and lets the connection drain.
  void refuse(Socket socket, Clock::time_point now) {
    const std::string answer = bridge_response_text(kBadRequest, error_body(kUnreadableText));
    static_cast<void>(::send(socket.get(), answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT));
    ::shutdown(socket.get(), SHUT_WR);
    draining_.push_back(Draining{std::move(socket), now + kDrainTime});
    shared_->active.fetch_sub(1);
  }

  void drain(std::span<const Readiness> ready, Clock::time_point now) {
    std::vector<Draining> still;
    for (std::size_t i = 0; i < draining_.size(); ++i) {
      Draining& connection = draining_[i];
      bool open = now < connection.until;
      if (open && ready[i] == Readiness::Readable) {
        char discard[4096];
        const ssize_t got = ::recv(connection.socket.get(), discard, sizeof discard, 0);
        if (got > 0) connection.drained += static_cast<std::size_t>(got);
        open = (got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR))) && connection.drained < kMaxDrained;
      }
      if (open) still.push_back(std::move(connection));
    }
    draining_ = std::move(still);
  }

  // One connection per turn, so that the requests already there are read (and out of reach of an
  // eviction) before the next connection is taken.
  void accept_one(Clock::time_point now) {
    const int accepted = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (accepted < 0) return;  // an accept error is dropped
    Socket connection(accepted);
    if (shared_->active.load() >= kBridgeMaxConnections) {
      // Every slot is taken. A request still arriving gives its slot up, the oldest first, so that
      // senders that trickle cannot keep a prompt client out; when every slot is being answered,
      // the new connection is closed unanswered.
      if (arriving_.empty()) return;
      refuse(std::move(arriving_.front().socket), now);
      arriving_.pop_front();
    }
    shared_->active.fetch_add(1);
    arriving_.push_back(Arriving{std::move(connection), now + shared_->context->services.request_deadline, {}});
  }

  static timeval as_timeval(std::chrono::milliseconds time) {
    return timeval{static_cast<time_t>(time.count() / 1000), static_cast<suseconds_t>((time.count() % 1000) * 1000)};
  }

  Socket listener_;
  std::shared_ptr<Shared> shared_;
  std::deque<Arriving> arriving_;  // oldest first
  std::vector<Draining> draining_;
};

}  // namespace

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
    std::thread([loop = std::make_shared<BridgeLoop>(std::move(listener->socket), std::move(shared))] { loop->run(); })
        .detach();
  } catch (const std::system_error& error) {
    return std::unexpected(Error::from_error_code(error.code()));
  }
  return endpoint;
}

BridgePublication::~BridgePublication() {
  for (const ForcedRemoval* removal = forced_.load(); removal != nullptr;) delete std::exchange(removal, removal->next);
}

void BridgePublication::start(BridgeServices services, const std::filesystem::path& data_dir) {
  // Held while the bridge opens: a withdrawal waits for the file that is being written.
  std::lock_guard lock(mutex_);
  if (withdrawn_) return;
  auto opened = open_bridge(std::move(services), data_dir);
  if (!opened) {
    fmt::print(stderr, "{}\n", fmt::format("ZClient köprüsü başlatılamadı: {}", opened.error().text()));
    return;
  }
  forced_.store(new ForcedRemoval{.path = bridge_file_path(data_dir).string(),
                                  .text = bridge_file_text(opened->port, opened->token),
                                  .next = forced_.load()});
  published_.emplace_back(data_dir, std::move(*opened));
}

void BridgePublication::withdraw() {
  std::lock_guard lock(mutex_);
  withdrawn_ = true;
  for (const auto& [data_dir, endpoint] : published_) {
    static_cast<void>(remove_bridge_file(data_dir, endpoint.port, endpoint.token));
  }
  published_.clear();
}

void BridgePublication::withdraw_by_force() noexcept {
  for (const ForcedRemoval* removal = forced_.load(); removal != nullptr; removal = removal->next) {
    remove_bridge_file_by_force(removal->path.c_str(), removal->text);
  }
}

namespace {

// Set once the launcher's publication exists: read without the guard of a function's static.
std::atomic<BridgePublication*> launcher_publication{nullptr};

}  // namespace

BridgePublication& launcher_bridge_publication() {
  // Never destroyed: the program ends without tearing anything down, and a bridge may still be
  // starting on the core's thread then.
  static auto* publication = [] {
    auto* made = new BridgePublication();
    launcher_publication.store(made);
    return made;
  }();
  return *publication;
}

void withdraw_launcher_bridge_by_force() noexcept {
  if (BridgePublication* publication = launcher_publication.load()) publication->withdraw_by_force();
}

void start_bridge(BridgeServices services, const std::filesystem::path& data_dir) {
  launcher_bridge_publication().start(std::move(services), data_dir);
}

}  // namespace zenvar

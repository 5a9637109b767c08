/*
 * Waits on a loopback TCP port for the browser's redirect, serving its connections from one thread
 * with poll. open() binds first, because redirect_uri() needs the port the system gave.
 * wait_for_code() then loops: an accepted socket becomes a Connection that gathers bytes in head
 * until read_some() calls it finished, judge_sign_in_request() picks the page, answer() sends it,
 * and a verdict with an outcome ends the loop. The sockets are non-blocking, so a silent peer
 * cannot stall the others.
 */
#include "auth/sign_in_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "auth/sign_in_pages.h"
#include "auth/sign_in_request.h"
#include "foundation/cancel.h"

namespace zenvar {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxRequestHead = 16 * 1024;
constexpr std::size_t kMaxConnections = 16;
constexpr auto kConnectionTime = std::chrono::seconds(5);
// Caps one poll, because setting the cancel flag does not wake it.
constexpr auto kLookAround = std::chrono::milliseconds(200);

// A socket closed with its owner.
class Socket {
 public:
  explicit Socket(int descriptor) : descriptor_(descriptor) {}
  Socket(Socket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  // The swap matters when a vector erases an element: the dropped descriptor travels to the
  // moved-from element at the tail, whose destructor closes it.
  Socket& operator=(Socket&& other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~Socket() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  int get() const { return descriptor_; }
  // Gives up ownership without closing; open() uses it to hand the descriptor to the
  // SignInListener.
  int release() { return std::exchange(descriptor_, -1); }

 private:
  int descriptor_;
};

struct Connection {
  Socket socket;
  std::string head;
  Clock::time_point deadline;
};

// The request head ends with an empty line.
bool head_complete(std::string_view head) {
  // Bare line feeds count too. The whole head is searched after each read, so an ending split over
  // two reads is still found.
  return head.find("\r\n\r\n") != std::string_view::npos || head.find("\n\n") != std::string_view::npos;
}

// Writes the answer as far as the connection takes it at once (a page is far smaller than a
// socket's buffer) and ends the connection. A browser that has gone is no concern.
void answer(const Connection& connection, SignInPage page, std::optional<std::string_view> language) {
  const std::string bytes = sign_in_answer(page, language);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE could
    // end the process.
    const ssize_t sent = ::send(connection.socket.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(sent));
  }
  ::shutdown(connection.socket.get(), SHUT_WR);
}

enum class ReadState { Waiting, Finished, Closed };

// Reads what has arrived; Finished once the head is whole (or the peer stopped sending after a
// request line), Closed for a connection to drop without an answer.
ReadState read_some(Connection& connection) {
  char buffer[4096];
  while (true) {
    // Keeps head within 16384 bytes: with 16000 held, at most 384 more are read although the
    // buffer takes 4096. A head that fills the limit without its empty line is dropped on the next
    // pass.
    const std::size_t room = kMaxRequestHead - connection.head.size();
    if (room == 0) return ReadState::Closed;
    const ssize_t count = ::recv(connection.socket.get(), buffer, std::min(room, sizeof buffer), 0);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? ReadState::Waiting : ReadState::Closed;
    if (count == 0) {
      // Only the first line is judged later, so one line feed is enough once the peer has stopped
      // sending.
      return connection.head.find('\n') != std::string::npos ? ReadState::Finished : ReadState::Closed;
    }
    connection.head.append(buffer, static_cast<std::size_t>(count));
    if (head_complete(connection.head)) return ReadState::Finished;
  }
}

int milliseconds_until(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  // Rounds up: 0.4 ms left gives 1, not 0, so poll does not return at once and spin until the
  // moment has passed.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
}

}  // namespace

Result<SignInListener> SignInListener::open() {
  constexpr std::string_view kCannotListen = "Giriş için yerel bağlantı açılamadı.";
  Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) return fail(std::string(kCannotListen), Error::from_errno(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), static_cast<int>(kMaxConnections)) != 0) {
    return fail(std::string(kCannotListen), Error::from_errno(errno));
  }
  // The bind asked for port 0, so the port really given has to be read back from the socket.
  socklen_t length = sizeof address;
  if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return std::unexpected(Error::from_errno(errno));
  }
  return SignInListener(listener.release(), ntohs(address.sin_port));
}

// The source is left with -1, so its destructor closes nothing.
SignInListener::SignInListener(SignInListener&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), port_(other.port_) {}

SignInListener::~SignInListener() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::string SignInListener::redirect_uri() const { return fmt::format("http://localhost:{}", port_); }

Result<std::string> SignInListener::wait_for_code(const SignInWait& wait) {
  std::vector<Connection> connections;
  std::vector<pollfd> watched;
  while (true) {
    const Clock::time_point now = Clock::now();
    // Checked on every pass, the deadline before the cancel flag: when both apply, the timeout is
    // reported.
    if (now >= wait.deadline) return fail("Giriş süresi doldu. Yeniden deneyin.");
    if (wait.cancel != nullptr && wait.cancel->load()) return std::unexpected(cancelled_error("Giriş iptal edildi."));
    // Dropping an expired connection closes its socket. This has to come before watched is built,
    // because the two lists are matched by index below.
    std::erase_if(connections, [&](const Connection& connection) { return connection.deadline <= now; });

    // The wake time is the earliest of the overall deadline, the next look at the cancel flag and
    // the connections' own deadlines. With one connection ending in 50 ms, poll waits 50 ms
    // instead of 200.
    Clock::time_point wake = std::min(wait.deadline, now + kLookAround);
    for (const Connection& connection : connections) wake = std::min(wake, connection.deadline);
    watched.assign(1, pollfd{descriptor_, POLLIN, 0});
    for (const Connection& connection : connections) watched.push_back(pollfd{connection.socket.get(), POLLIN, 0});
    const int ready = ::poll(watched.data(), watched.size(), milliseconds_until(wake, now));
    if (ready < 0 && errno != EINTR) return std::unexpected(Error::from_errno(errno));
    // A timeout or an interrupting signal leaves nothing to read; the checks at the top run again.
    if (ready <= 0) continue;

    // The connections first: their verdicts do not depend on connections accepted later.
    std::vector<std::size_t> finished;
    for (std::size_t i = 0; i < connections.size(); ++i) {
      // Entry 0 is the listener, so connection i sits at i + 1. Any event counts, hang-ups and
      // errors included, since recv then tells what happened.
      if (watched[i + 1].revents == 0) continue;
      Connection& connection = connections[i];
      const ReadState state = read_some(connection);
      if (state == ReadState::Waiting) continue;
      // Closed and finished connections are both noted here and erased after the loop; erasing now
      // would shift the indexes still to be visited.
      finished.push_back(i);
      if (state == ReadState::Closed) continue;
      // A finished head holds a line feed on either path, so find() succeeds. A "\r" before it
      // stays in the line and is removed by the judge.
      const std::optional<SignInVerdict> verdict = judge_sign_in_request(
          std::string_view(connection.head).substr(0, connection.head.find('\n')), wait.state);
      if (!verdict) continue;
      answer(connection, verdict->page, wait.language);
      // The page has been sent by now; leaving the function destroys the remaining connections and
      // so closes them.
      if (verdict->outcome) return std::move(*verdict->outcome);
    }
    // Goes from the back so that the smaller indexes stay valid: for 1 and 3, erasing 3 first
    // leaves 1 in place.
    for (auto index = finished.rbegin(); index != finished.rend(); ++index) {
      connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(*index));
    }

    if ((watched[0].revents & POLLIN) == 0) continue;
    // Takes every connection that is waiting, until accept4 reports that it would block.
    while (true) {
      Socket accepted(::accept4(descriptor_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (accepted.get() < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        // An interrupted call or a connection that failed before it was accepted says nothing
        // about the listener, so accepting goes on.
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
        return std::unexpected(Error::from_errno(errno));
      }
      // Beyond the limit a new connection is dropped at once; the old ones end within 5 s.
      if (connections.size() >= kMaxConnections) continue;
      // The time runs from acceptance and is not extended by reads, so a peer sending byte by byte
      // cannot keep its place.
      connections.push_back(Connection{std::move(accepted), {}, Clock::now() + kConnectionTime});
    }
  }
}

}  // namespace zenvar

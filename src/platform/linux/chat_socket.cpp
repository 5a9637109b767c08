/*
 * Finds a chat program's Unix socket and wraps it in a byte stream with time limits. The candidate
 * paths are tried in order, and the first one that connect_owned accepts becomes a stream that
 * owns the descriptor and closes it when destroyed. Each write or read turns its limit into one
 * deadline, and waits for the socket against what is left of it before every send or recv.
 */
#include "platform/chat_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zenvar::platform {
namespace {

class UnixStream final : public LocalStream {
 public:
  explicit UnixStream(int fd) : fd_(fd) {}
  ~UnixStream() override { ::close(fd_); }
  UnixStream(const UnixStream&) = delete;
  UnixStream& operator=(const UnixStream&) = delete;

  Status write_all(std::string_view bytes, std::chrono::milliseconds limit) override {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!bytes.empty()) {
      if (auto ready = wait(POLLOUT, deadline); !ready) return ready;
      // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE, which by
      // default ends the process.
      const ssize_t written = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (written < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return std::unexpected(Error::from_errno(errno));
      }
      // A send may take only part: if 60 of 100 bytes went out, the next round sends the other 40.
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
  }

  Result<std::string> read_exact(std::size_t count, std::chrono::milliseconds limit) override {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
      if (auto ready = wait(POLLIN, deadline); !ready) return std::unexpected(ready.error());
      const ssize_t read = ::recv(fd_, bytes.data() + got, count - got, 0);
      // Zero means the peer closed its end; the bytes already received are dropped with the error.
      if (read == 0) return fail("Bağlantı kapandı.");
      if (read < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return std::unexpected(Error::from_errno(errno));
      }
      got += static_cast<std::size_t>(read);
    }
    return bytes;
  }

 private:
  Status wait(short events, std::chrono::steady_clock::time_point deadline) const {
    // The cast drops fractions, so 0.4 ms left counts as 0 and times out. A negative value must
    // not reach poll, which would wait without end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return fail("Zaman aşımı.");
    pollfd waiting{fd_, events, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0) return std::unexpected(Error::from_errno(errno));
    if (ready == 0) return fail("Zaman aşımı.");
    return {};
  }

  int fd_;
};

// A connection to the socket at the path whose peer runs as the current user.
int connect_owned(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The terminating zero needs room too, so a path exactly as long as sun_path is refused.
  if (text.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  ucred peer{};
  socklen_t size = sizeof peer;
  // A folder such as /tmp is shared, so another user could own a socket of this name; the kernel's
  // record of the peer's uid rules that out.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::vector<std::filesystem::path> chat_socket_candidates() {
  std::vector<std::filesystem::path> folders;
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0') folders.emplace_back(value);
  }
  folders.emplace_back("/tmp");
  std::vector<std::filesystem::path> candidates;
  for (const auto& folder : folders) {
    // With both variables set this gives 30 paths, with neither 10, those under XDG_RUNTIME_DIR
    // first.
    for (int index = 0; index < 10; ++index) candidates.push_back(folder / ("discord-ipc-" + std::to_string(index)));
  }
  return candidates;
}

Result<std::unique_ptr<LocalStream>> connect_chat_socket(const std::vector<std::filesystem::path>& candidates) {
  for (const auto& candidate : candidates) {
    const int fd = connect_owned(candidate);
    if (fd >= 0) return std::make_unique<UnixStream>(fd);
  }
  return fail("Sohbet uygulaması bulunamadı.");
}

}  // namespace zenvar::platform

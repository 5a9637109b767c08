/*
 * Plays a game server on the loopback address that records each handshake and then answers, stays
 * silent or hangs up as its script says. One thread accepts connections and gives each a thread of
 * its own, which reads packets from a growing buffer until a status request arrives. Handshakes
 * and the connection count are shared under one mutex, and a condition variable wakes tests that
 * wait for them. A pipe wakes blocked threads at shutdown, so the destructor can join them before
 * it closes the descriptors.
 */
#include "fake_game_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace zenvar::testing {
namespace {

// The protocol's variable-length integers, written here apart from the launcher's own codec, so
// that a fault there is not mirrored by the server it is tested against.
std::string varint(std::uint32_t value) {
  // Seven bits go into each byte, lowest first, and the top bit says that more follow. 300 becomes
  // AC 02: its low seven bits are 2C, marked with 80, and the remaining 2 ends the number. Zero
  // still yields one byte.
  std::string bytes;
  do {
    std::uint8_t group = value & 0x7F;
    value >>= 7;
    if (value != 0) group |= 0x80;
    bytes += static_cast<char>(group);
  } while (value != 0);
  return bytes;
}

// Moves the view forward only on success, so a number cut off by the end of the buffer can be
// tried again once more bytes arrive. A 32-bit value needs at most five bytes; a fifth byte that
// still asks for more gives none.
std::optional<std::uint32_t> take_varint(std::string_view& bytes) {
  std::uint32_t value = 0;
  for (std::size_t index = 0; index < 5 && index < bytes.size(); ++index) {
    const auto byte = static_cast<std::uint8_t>(bytes[index]);
    value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * index);
    if ((byte & 0x80) == 0) {
      bytes.remove_prefix(index + 1);
      return value;
    }
  }
  return std::nullopt;
}

// One whole packet from the front of the buffer: its bytes after the length, or none yet.
std::optional<std::string> take_packet(std::string& buffer) {
  std::string_view view = buffer;
  const auto length = take_varint(view);
  if (!length || view.size() < *length) return std::nullopt;
  std::string packet(view.substr(0, *length));
  // The difference of the two sizes is the length of the prefix. A 300-byte packet has a two-byte
  // prefix, so 302 bytes are erased. The packet is copied first, because the view looks into this
  // buffer.
  buffer.erase(0, buffer.size() - view.size() + *length);
  return packet;
}

std::optional<ReceivedHandshake> read_handshake(std::string packet) {
  std::string_view view = packet;
  const auto id = take_varint(view);
  const auto protocol = take_varint(view);
  const auto host_length = take_varint(view);
  // The 3 stands for the two port bytes and at least one byte of the next state. This check is
  // what makes the two direct reads of the port valid.
  if (!id || *id != 0 || !protocol || !host_length || view.size() < *host_length + 3) return std::nullopt;
  ReceivedHandshake handshake;
  handshake.protocol = static_cast<std::int32_t>(*protocol);
  handshake.host = std::string(view.substr(0, *host_length));
  view.remove_prefix(*host_length);
  // The port comes high byte first: 63 DD gives 25565. Going through unsigned bytes keeps a value
  // above 7F from being sign-extended.
  handshake.port = static_cast<std::uint16_t>((static_cast<std::uint8_t>(view[0]) << 8) | static_cast<std::uint8_t>(view[1]));
  view.remove_prefix(2);
  const auto next = take_varint(view);
  handshake.next_state = next ? static_cast<std::int32_t>(*next) : -1;
  return handshake;
}

}  // namespace

// Holds callers until the expected number are waiting together or the guard time runs out. Once
// open the gate stays open, so later callers pass straight through. The highest number seen
// waiting at once is kept, which lets a test tell parallel requests from ones made in turn.
void AnswerGate::arrive_and_wait() {
  std::unique_lock lock(mutex_);
  most_waiting_ = std::max(most_waiting_, ++waiting_);
  if (waiting_ >= expected_) open_ = true;
  changed_.notify_all();
  if (!changed_.wait_for(lock, guard_, [&] { return open_; })) open_ = true;  // the guard ran out
  changed_.notify_all();
  --waiting_;
}

std::size_t AnswerGate::most_waiting() const {
  std::lock_guard lock(mutex_);
  return most_waiting_;
}

std::string status_answer_packet(const std::string& json_text) {
  // The packet id 0 and the text's own length come before the text, and the whole is then prefixed
  // with its length. For `{}` the bytes are 04 00 02 7B 7D.
  std::string body = varint(0) + varint(static_cast<std::uint32_t>(json_text.size())) + json_text;
  return varint(static_cast<std::uint32_t>(body.size())) + body;
}

struct FakeGameServer::State {
  GameServerScript script;
  int listener = -1;
  int stop_pipe[2] = {-1, -1};
  std::atomic<bool> stopping = false;
  mutable std::mutex mutex;
  mutable std::condition_variable handshake_taken;
  std::vector<ReceivedHandshake> handshakes;
  std::size_t connections = 0;
  std::thread acceptor;
  std::vector<std::thread> threads;  // of the connections; touched by the acceptor only

  // Waits until the descriptor is readable or the server stops; false when stopping.
  bool wait_readable(int fd, int timeout_ms = -1) const {
    pollfd waits[2] = {{fd, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
    const int ready = ::poll(waits, 2, timeout_ms);
    // The stop signal wins even when the descriptor is readable too. A timeout and a failed poll
    // also give false.
    return ready > 0 && waits[1].revents == 0;
  }

  void serve(int connection) {
    if (script.behaviour == GameServerBehaviour::CloseAtOnce) {
      ::close(connection);
      return;
    }
    std::string buffer;
    std::optional<ReceivedHandshake> handshake;
    bool requested = false;
    while (!requested) {
      if (!wait_readable(connection)) break;
      char chunk[4096];
      const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      buffer.append(chunk, static_cast<std::size_t>(got));
      // One read may bring several packets or part of one, so whole packets are drained and the
      // rest waits in the buffer.
      while (auto packet = take_packet(buffer)) {
        if (!handshake) {
          handshake = read_handshake(std::move(*packet));
        } else {
          // A status request is a packet with nothing but the id 0, hence a single zero byte.
          requested = *packet == std::string(1, '\0');
          break;
        }
      }
    }
    // The handshake is recorded even if the client left without a request, and before any answer
    // goes out, so a client that has its answer can already be found in the list.
    if (handshake) {
      handshake->status_request = requested;
      std::lock_guard lock(mutex);
      handshakes.push_back(*handshake);
      handshake_taken.notify_all();
    }
    if (requested && script.behaviour == GameServerBehaviour::Answer) {
      if (script.gate) script.gate->arrive_and_wait();
      const bool stopped = script.delay.count() > 0 && wait_readable(stop_pipe[0], static_cast<int>(script.delay.count()));
      if (!stopped) {
        std::size_t sent = 0;
        while (sent < script.answer.size()) {
          // A send may take only part of the answer, so the loop continues from what was accepted.
          // The flag turns a client that hung up into an error result instead of a signal that
          // would end the test process.
          const ssize_t written = ::send(connection, script.answer.data() + sent, script.answer.size() - sent, MSG_NOSIGNAL);
          if (written <= 0) break;
          sent += static_cast<std::size_t>(written);
        }
      }
    } else if (requested) {
      wait_readable(stop_pipe[0]);  // silent until the server stops
    }
    ::close(connection);
  }

  void accept_loop() {
    for (;;) {
      if (!wait_readable(listener)) return;
      const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      {
        std::lock_guard lock(mutex);
        // Counted before the connection's thread starts, so connections that are closed at once
        // are included.
        ++connections;
      }
      threads.emplace_back([this, connection] { serve(connection); });
    }
  }
};

FakeGameServer::FakeGameServer(GameServerScript script) : state_(std::make_unique<State>()) {
  state_->script = std::move(script);
  if (::pipe2(state_->stop_pipe, O_CLOEXEC) != 0) throw std::runtime_error("fake game server: pipe failed");
  state_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port is left at zero, so the system picks a free one, and its number is read back after
  // binding. Tests running side by side therefore do not compete for a fixed port.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (state_->listener < 0 || ::bind(state_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state_->listener, 128) != 0 ||
      ::getsockname(state_->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("fake game server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because the thread uses the pipe and the listener from its first step. It holds
  // a plain pointer to the state, which the destructor keeps valid by joining first.
  state_->acceptor = std::thread([state = state_.get()] { state->accept_loop(); });
}

FakeGameServer::~FakeGameServer() {
  const char stop = 1;
  // No one reads this byte, so the pipe stays readable and a single write wakes every thread that
  // polls it.
  [[maybe_unused]] const ssize_t written = ::write(state_->stop_pipe[1], &stop, 1);
  // The acceptor has to end first: it is the one that adds to the list of threads, which can be
  // walked only once it has stopped.
  state_->acceptor.join();
  for (std::thread& thread : state_->threads) thread.join();
  ::close(state_->listener);
  ::close(state_->stop_pipe[0]);
  ::close(state_->stop_pipe[1]);
}

std::vector<ReceivedHandshake> FakeGameServer::handshakes() const {
  std::lock_guard lock(state_->mutex);
  return state_->handshakes;
}

std::vector<ReceivedHandshake> FakeGameServer::handshakes_once(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mutex);
  // Running out of time is not an error: the caller gets the handshakes there are, possibly fewer
  // than `count`, and has to check the size.
  state_->handshake_taken.wait_for(lock, limit, [&] { return state_->handshakes.size() >= count; });
  return state_->handshakes;
}

std::size_t FakeGameServer::connections() const {
  std::lock_guard lock(state_->mutex);
  return state_->connections;
}

}  // namespace zenvar::testing

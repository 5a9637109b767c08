#pragma once

// A game server's status side on 127.0.0.1, written from the protocol's public description: it
// reads the handshake and the status request of each connection, records the handshake, and
// answers with the scripted bytes after the scripted delay. It can also stay silent or close
// at once, for the failure cases.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zenvar::testing {

struct ReceivedHandshake {
  std::int32_t protocol = 0;
  std::string host;
  std::uint16_t port = 0;
  std::int32_t next_state = 0;
  bool status_request = false;  // the empty status request followed the handshake
};

enum class GameServerBehaviour {
  Answer,      // the scripted bytes, after the delay
  Silent,      // accepts and never answers (until the server stops)
  CloseAtOnce  // accepts and closes without reading
};

// Shared by several servers, it holds their answers until `expected` status requests wait at
// once, and counts the most that ever waited together: what a test sees of requests that are out
// at the same time, whatever the machine's speed. When that many never come together (a client
// that asks one server after another), the guard lets every answer go after `guard`, and no
// answer waits from then on, so that such a test ends, and fails on the count.
class AnswerGate {
 public:
  AnswerGate(std::size_t expected, std::chrono::milliseconds guard) : expected_(expected), guard_(guard) {}

  // A status request has arrived: returns when the gate is open.
  void arrive_and_wait();
  std::size_t most_waiting() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  const std::size_t expected_;
  const std::chrono::milliseconds guard_;
  std::size_t waiting_ = 0;
  std::size_t most_waiting_ = 0;
  bool open_ = false;
};

struct GameServerScript {
  GameServerBehaviour behaviour = GameServerBehaviour::Answer;
  std::string answer;  // raw bytes written after the status request
  std::chrono::milliseconds delay{0};
  std::shared_ptr<AnswerGate> gate;  // when given, answers wait there before the delay
};

// The status answer packet for a JSON text: length, id 0, text length, text.
std::string status_answer_packet(const std::string& json_text);

class FakeGameServer {
 public:
  // Listens on a free port of 127.0.0.1; throws std::runtime_error when it cannot.
  explicit FakeGameServer(GameServerScript script);
  ~FakeGameServer();
  FakeGameServer(const FakeGameServer&) = delete;
  FakeGameServer& operator=(const FakeGameServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::vector<ReceivedHandshake> handshakes() const;
  // The handshakes once there are at least `count`, or those there are when the limit has passed.
  // A server that never answers takes its handshake in when it gets to it, which on a loaded
  // machine can be after the client has given up.
  std::vector<ReceivedHandshake> handshakes_once(std::size_t count, std::chrono::milliseconds limit) const;
  std::size_t connections() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::uint16_t port_ = 0;
};

}  // namespace zenvar::testing

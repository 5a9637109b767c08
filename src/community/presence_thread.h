#pragma once

// The presence thread: it owns the connection to the chat client, chooses the application id,
// sends the activity whenever the state changed and at the latest every 15 s, and reconnects at
// most every 15 s after a failure. Nothing is ever reported to the user. Between those moments it
// sleeps: the board wakes it when the state changes, and it has no other timer.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "community/presence_client.h"
#include "community/presence_state.h"

namespace zenvar {

inline constexpr std::chrono::seconds kPresenceRefresh{15};

// An unbounded channel of texts; the receiver sees it closed once every sender is gone.
class TextChannel {
 public:
  // Nothing arrived before the deadline, or the channel was woken.
  struct TimedOut {};
  struct Closed {};
  using Received = std::variant<std::string, TimedOut, Closed>;

  class Sender {
   public:
    explicit Sender(std::shared_ptr<TextChannel> channel);
    ~Sender();
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    void send(std::string text);

   private:
    std::shared_ptr<TextChannel> channel_;
  };

  // Waits until the deadline (without one, until something arrives), a text, the close or a
  // wake() since the last receive.
  Received receive_until(std::optional<std::chrono::steady_clock::time_point> deadline);
  // From any thread.
  void wake();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> texts_;
  bool closed_ = false;
  bool woken_ = false;
};

// The id to use now: empty when the configured id is blank; the client mod's id when the
// client mod is the game (in game) or the interface (in the main menu); else the configured id.
std::string presence_app_id(const PresenceState& state, bool client_mod_interface, const std::string& configured);

// One presence thread's work, one loop turn at a time.
class PresenceLoop {
 public:
  struct Hooks {
    PresenceBoard* board = nullptr;
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<bool()> client_mod_interface;
    std::function<std::unique_ptr<PresenceClient>()> make_client;
    std::uint64_t launcher_start = 0;  // Unix seconds
  };

  PresenceLoop(std::string configured_id, Hooks hooks);

  // Connects and sends the activity when not connected, the id is usable and a retry is due.
  void connect_if_due();
  // After the wait: a received text becomes the configured id. A changed id drops the
  // connection; otherwise the activity is sent again when the state changed or 15 s passed.
  void after_wait(std::optional<std::string> received);
  // The activity cleared and the connection closed.
  void finish();
  // When the loop has something to do without being told: the next refresh while connected, the
  // next connection attempt while a usable id is not connected; nothing otherwise.
  std::optional<std::chrono::steady_clock::time_point> next_due() const;

  bool connected() const { return client_ != nullptr; }
  const std::string& application_id() const { return id_; }

 private:
  void drop(std::chrono::steady_clock::time_point retry_at);
  bool send_current();

  Hooks hooks_;
  std::string configured_;
  std::string id_;
  std::unique_ptr<PresenceClient> client_;
  std::chrono::steady_clock::time_point next_attempt_;
  std::chrono::steady_clock::time_point last_send_;
  std::uint64_t last_counter_ = 0;
};

// Runs the loop until every sender of the channel is gone.
void presence_thread(std::string configured_id, std::shared_ptr<TextChannel> channel, PresenceLoop::Hooks hooks);

// Starts the process's presence thread; dropping the returned sender ends it.
std::shared_ptr<TextChannel::Sender> start_presence(std::string configured_id);

}  // namespace zenvar

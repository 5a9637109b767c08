#pragma once

// What the chat presence shows: the main menu, or a running game with the server it is on.
// The core and the server-lookup threads write it through the setters; the presence thread
// reads snapshots. A change counter tells the thread what changed, and the watcher wakes it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <variant>

namespace zenvar {

// The server the chat presence shows.
struct PresenceServer {
  std::string name;
  std::string address;  // the list entry's address, with ":" and its port when it names one
  std::optional<std::string> website;

  friend bool operator==(const PresenceServer&, const PresenceServer&) = default;
};

struct PresenceMainMenu {
  friend bool operator==(const PresenceMainMenu&, const PresenceMainMenu&) = default;
};
struct PresenceInGame {
  std::uint64_t since = 0;  // Unix seconds
  bool zclient = false;
  std::optional<PresenceServer> server;

  friend bool operator==(const PresenceInGame&, const PresenceInGame&) = default;
};
using PresenceState = std::variant<PresenceMainMenu, PresenceInGame>;

// The ten languages of the activity texts.
inline constexpr std::string_view kPresenceLanguages[] = {"en", "de", "es", "pt", "fr", "it", "pl", "hi", "ru", "tr"};

class PresenceBoard {
 public:
  using UnixClock = std::function<std::uint64_t()>;
  explicit PresenceBoard(UnixClock clock);

  void game_started(bool zclient);
  void game_stopped();
  // Replaces the server of a running game; in the main menu the value is dropped, but the
  // counter still rises.
  void set_server(std::optional<PresenceServer> server);
  // One of the ten codes; anything else leaves the language as it was.
  void set_language(std::string_view code);

  PresenceState snapshot() const;
  std::string language() const;
  std::uint64_t change_counter() const { return counter_.load(); }

  // `changed` runs after every change of the state, and after nudge(); from the changing thread.
  void watch(std::function<void()> changed);
  // Wakes the watcher without a change of the state: something else the presence shows (the
  // interface the launcher is in) may have changed.
  void nudge();

 private:
  UnixClock clock_;
  std::mutex watcher_mutex_;
  std::function<void()> watcher_;
  mutable std::mutex mutex_;
  PresenceState state_;
  std::atomic<std::uint64_t> counter_ = 0;
  mutable std::shared_mutex language_mutex_;
  std::string language_ = "en";
};

// The board of the whole process.
PresenceBoard& process_presence();

void presence_game_started(bool zclient);
void presence_game_stopped();
void set_presence_server(std::optional<PresenceServer> server);
void set_presence_language(std::string_view code);
// ZCLIENT_INTERFACE changed: the presence may present itself under another application.
void presence_interface_changed();

}  // namespace zenvar

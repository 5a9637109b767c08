/*
 * Holds the shared presence state and wakes one watcher when it changes. Setters write the state
 * and raise the counter under one lock, release it and then call nudge, so the watcher can take a
 * snapshot without deadlock. The language has its own lock, and the free functions forward to a
 * single process-wide board.
 */
#include "community/presence_state.h"

#include <algorithm>
#include <utility>

#include "community/server_votes.h"

namespace zenvar {

PresenceBoard::PresenceBoard(UnixClock clock) : clock_(std::move(clock)) {}

void PresenceBoard::game_started(bool zclient) {
  {
    std::lock_guard lock(mutex_);
    state_ = PresenceInGame{.since = clock_(), .zclient = zclient, .server = std::nullopt};
    ++counter_;
  }
  nudge();
}

void PresenceBoard::game_stopped() {
  {
    std::lock_guard lock(mutex_);
    state_ = PresenceMainMenu{};
    ++counter_;
  }
  nudge();
}

void PresenceBoard::set_server(std::optional<PresenceServer> server) {
  {
    std::lock_guard lock(mutex_);
    if (auto* game = std::get_if<PresenceInGame>(&state_)) game->server = std::move(server);
    ++counter_;
  }
  nudge();
}

void PresenceBoard::set_language(std::string_view code) {
  // Neither the counter nor the watcher is touched here, so a new language appears with the next
  // activity sent.
  if (std::ranges::find(kPresenceLanguages, code) == std::end(kPresenceLanguages)) return;
  std::unique_lock lock(language_mutex_);
  language_ = code;
}

void PresenceBoard::watch(std::function<void()> changed) {
  std::lock_guard lock(watcher_mutex_);
  watcher_ = std::move(changed);
}

void PresenceBoard::nudge() {
  // The callback runs with this lock held, so it must not call watch or nudge on the same board,
  // and a slow one delays the thread that made the change.
  std::lock_guard lock(watcher_mutex_);
  if (watcher_) watcher_();
}

PresenceState PresenceBoard::snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::string PresenceBoard::language() const {
  std::shared_lock lock(language_mutex_);
  return language_;
}

PresenceBoard& process_presence() {
  static PresenceBoard board(unix_seconds_now);
  return board;
}

void presence_game_started(bool zclient) { process_presence().game_started(zclient); }
void presence_game_stopped() { process_presence().game_stopped(); }
void set_presence_server(std::optional<PresenceServer> server) { process_presence().set_server(std::move(server)); }
void set_presence_language(std::string_view code) { process_presence().set_language(code); }
void presence_interface_changed() { process_presence().nudge(); }

}  // namespace zenvar

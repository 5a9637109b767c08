#pragma once

// What a launch learns about the game it started, for the core to act on: that the game process
// runs, that the game is ready, and the servers the player joins and leaves. The status texts the
// player reads about the same moments travel beside these as texts; the core decides by these
// values alone, never by the words of a text.

#include <string>

namespace zenvar {

enum class GameNewsKind {
  Running,           // the game process has started
  Ready,             // the client mod reported the game ready, once a launch
  ServerJoined,      // the client mod joined a server; `server` names it as the mod did (may be empty)
  ServerConnecting,  // the game connects to a server; `server` is "<host>:<port>"
  ServerLeft,        // the player left a server, or the game started a world of its own
};

struct GameNews {
  GameNewsKind kind = GameNewsKind::Running;
  std::string server;

  friend bool operator==(const GameNews&, const GameNews&) = default;
};

}  // namespace zenvar

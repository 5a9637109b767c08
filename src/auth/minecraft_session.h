#pragma once

#include <string>

namespace zenvar {

// The player identity a game is started with: made by the session refresh before a launch
// (and by the sign-in), put on the game's command line and handed to the running game.
struct MinecraftSession {
  std::string name;          // the player name
  std::string uuid;          // the game-profile id, as the services (or the offline account) give it
  std::string access_token;  // secret; "0" for an offline account
  std::string xuid;          // the Xbox user id; empty for an offline account

  friend bool operator==(const MinecraftSession&, const MinecraftSession&) = default;
};

}  // namespace zenvar

#pragma once

// The two ways the player starts the game: the selected profile, or the client mod's own game.

#include "core/app.h"

namespace zenvar {

void launch_game(App& app);
// Plays the client mod's game, or only installs it (without joining a server).
void start_zclient(App& app, bool install_only);

}  // namespace zenvar

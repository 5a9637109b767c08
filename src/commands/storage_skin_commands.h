#pragma once

// storage_usage answers how much disk space the launcher's data takes; player_skin a player's
// current skin for the interface's preview. Neither changes the launcher's state, so both may
// run at any time, also while an operation or the game runs; their disk scan and skin lookup run
// on the runtime's pool for blocking work.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

// The profiles of a snapshot of the core (the custom ones in the launcher's order, then the
// current Quick profile) measured with the whole data folder. Fails with the core's text, or the
// snapshot's status when the launcher's records failed to load; nothing is scanned then.
CommandTask storage_usage(CommandCall call);

// `name` (a string) and the optional `uuid` (a string, or absent or null): the player's skin,
// null when the player has none or does not exist, or the lookup's error text.
CommandTask player_skin(CommandCall call);

}  // namespace zenvar

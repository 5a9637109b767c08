#pragma once

// The loader commands: the loader versions a game version offers, and the installation status
// of every custom profile. Both read the state snapshot through the core, then do their network
// or disk work on the blocking pool; neither is refused while an operation or the game runs.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

// list_loader_versions(minecraftVersion, loader?): {"versions":[…],"default_version":…}; the
// game version must be one of the official ones; no loader means Fabric.
CommandTask list_loader_versions(CommandCall call);

// profile_statuses(): {"<profile id>":"installed"|"not_installed"|"update_available",…}.
CommandTask profile_statuses(CommandCall call);

}  // namespace zenvar

#pragma once

// The Modrinth versions of a profile's mods: the version choice offered before an install
// (mods_versions) and the update check of the installed ones (mods_check_updates). Both read a
// snapshot first and refuse while an operation or the game runs; their requests run on the
// blocking pool.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask mods_versions(CommandCall call);
CommandTask mods_check_updates(CommandCall call);

}  // namespace zenvar

#pragma once

// The commands that act on a Quick profile, the profile that plays one installed combination of
// game version, loader and loader version: select it, or play it at once. Both relay one request;
// the core refuses a custom profile's id.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask select_quick(CommandCall call);
CommandTask launch_quick(CommandCall call);

}  // namespace zenvar

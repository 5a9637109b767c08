#pragma once

// The commands of the profile-protection box: back up the selected profile's game settings,
// restore its newest backup, and bring back the profiles whose folders are on disk but missing
// from the list. Each relays one request; the core does the work and its checks.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask backup_profile(CommandCall call);
// `confirmed` goes to the core unchanged, which refuses a restore without it.
CommandTask restore_profile(CommandCall call);
CommandTask recover_profiles(CommandCall call);

}  // namespace zenvar

#pragma once

// preview_performance_pack: resolves the performance pack for an official game version, keeps
// the plan for the player's consent and answers what it would download.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask preview_performance_pack(CommandCall call);

}  // namespace zenvar

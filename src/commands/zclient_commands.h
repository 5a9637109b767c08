#pragma once

// The client mod's commands: its editions, the choice among them, its performance mods and the
// interface's notice about them. None goes through the core, so they work while the game runs.

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandAnswer zclient_versions(CommandCall& call);
CommandAnswer zclient_select_version(CommandCall& call);
CommandAnswer zclient_performance_notice(CommandCall& call);
CommandAnswer zclient_performance_hide(CommandCall& call);
CommandTask zclient_performance(CommandCall call);

}  // namespace zenvar

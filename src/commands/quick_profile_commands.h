#pragma once

// The commands that act on a Quick profile, the profile that plays one installed combination of
// game version, loader and loader version: select it, or play it at once. Both relay one request;
// the core refuses a custom profile's id.

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/shared_arguments.h"
#include "records/snapshot.h"

namespace zenvar {

CommandTask<StateReply> select_quick(Call<IdArguments> call);
CommandTask<StateReply> launch_quick(Call<IdArguments> call);

}  // namespace zenvar

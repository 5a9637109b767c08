#pragma once

// The answer of every command whose subsystem this build does not have yet: one failure that
// names the command. Each such command has its own entry in the command table, so giving it its
// real handler changes that one entry.

#include "commands/command_answer.h"
#include "commands/command_call.h"

namespace zenvar {

CommandAnswer unavailable_in_this_build(CommandCall& call);

}  // namespace zenvar

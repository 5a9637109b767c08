#pragma once

// system_memory: the machine's physical memory, for the interface's memory setting.

#include <optional>

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "platform/system_memory.h"

namespace zenvar {

// {"total_mb","available_mb"} in whole mebibytes, or null when the system does not tell. Never
// fails.
CommandAnswer system_memory(CommandCall& call);

// The answer for a memory reading; none answers null.
CommandAnswer answer_system_memory(const std::optional<SystemMemory>& memory);

}  // namespace zenvar

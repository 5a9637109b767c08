#pragma once

// system_memory: the machine's physical memory, for the interface's memory setting.

#include <optional>

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "platform/system_memory.h"
#include "records/usage_records.h"

namespace zenvar {

// {"total_mb","available_mb"} in whole mebibytes, or null when the system does not tell. Never
// fails.
CommandReply<std::optional<SystemMemory>> system_memory(Call<NoArguments>& call);

}  // namespace zenvar

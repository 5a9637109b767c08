/*
 * Answers straight from the platform's reading, without asking the core.
 */
#include "commands/system_memory_command.h"

namespace zenvar {

CommandReply<std::optional<SystemMemory>> system_memory(Call<NoArguments>&) { return platform::system_memory(); }

}  // namespace zenvar

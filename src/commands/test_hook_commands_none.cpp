/*
 * Supplies an empty command table, so no test hook is offered.
 */
#include "commands/test_hook_commands.h"

namespace zenvar {

std::span<const CommandEntry> test_hook_commands() { return {}; }

}  // namespace zenvar

#pragma once

// The command dispatcher the window hands every call to: it looks the name up, runs a
// synchronous command at once and starts an asynchronous one as a task. Arguments beyond the
// bounds of call_bounds.h are refused before any handler runs. Start-up makes it from the managed
// states that set-up registered and the application handle.

#include <memory>
#include <span>

#include "commands/command_table.h"
#include "commands/invocation.h"
#include "commands/managed_states.h"
#include "foundation/error.h"
#include "foundation/event_emitter.h"

namespace zenvar {

// Fails only when the system refuses the task runtime's threads. Destroying the dispatcher waits
// for the commands still running. `test_hook_commands` are dispatched beside the program's own
// (test_hook_commands.h); the entries must outlive the dispatcher.
Result<std::unique_ptr<CommandDispatcher>> make_command_dispatcher(
    ManagedStates states, std::shared_ptr<EventEmitter> app, std::span<const CommandEntry> test_hook_commands = {});

}  // namespace zenvar

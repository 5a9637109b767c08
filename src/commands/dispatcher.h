#pragma once

// The command dispatcher the window hands every call to: it looks the name up, runs a
// synchronous command at once and starts an asynchronous one as a task. Start-up makes it from
// the managed states that set-up registered and the application handle.

#include <memory>

#include "commands/invocation.h"
#include "commands/managed_states.h"
#include "foundation/event_emitter.h"

namespace zenvar {

// Destroying the dispatcher waits for the commands still running.
std::unique_ptr<CommandDispatcher> make_command_dispatcher(ManagedStates states, std::shared_ptr<EventEmitter> app);

}  // namespace zenvar

#pragma once

#include "core/app.h"
#include "core/command.h"
#include "core/core_queue.h"

namespace zenvar {

// The only way a command changes the core's state: read-only answers first, then the gate, then
// the command's own steps. Runs on the core thread.
CoreResult handle_command(App& app, Command command);

}  // namespace zenvar

#pragma once

// The windowed launcher, once the command line asked for no test mode: the application context
// built on a thread of its own with an 8 MiB stack, the connection to the desktop, and the
// event loop whose first turn runs set-up and opens the main window.

#include <memory>

#include "commands/invocation.h"
#include "core/neighbours.h"

namespace zenvar {

// Exit codes of the windowed launcher besides 0 (the window was closed).
inline constexpr int kStartFailedExitCode = 101;

// Runs the launcher until its window closes, or until the process is asked from outside to end,
// which ends it the same way, and gives the process's exit code: 0 then; 101 when the context,
// the desktop connection, set-up or the window fail, each reported in one line on standard
// error.
int run_window_app(std::shared_ptr<CoreNeighbours> neighbours);

// The window's command handler: every call that passed the permission set goes, unchanged, to
// the dispatcher; false when the dispatcher has no command of that name.
bool invoke_handler(CommandDispatcher& dispatcher, Invocation invocation);

}  // namespace zenvar

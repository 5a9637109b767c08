#pragma once

// The program's entry: the command line first (a test mode runs without any window and ends the
// program), then the launcher's start-up, and the set-up that runs once the window's event loop
// is ready.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/managed_states.h"
#include "core/neighbours.h"
#include "foundation/error.h"
#include "foundation/event_emitter.h"
#include "records/client_mode.h"
#include "records/preferences.h"

namespace zenvar {

// The interface the launcher starts in: `startup_ui` unless it is absent or "last", which stand
// for `ui_mode`.
std::string_view start_interface(const Preferences& preferences);

// The set-up hook, run once the window's event loop is ready, up to the window itself: reads the
// appearance preferences of the data folder (defaults when they cannot be read), sets
// ZCLIENT_INTERFACE from the start interface and the chat presence's language, and starts the
// core thread on the data folder, whose events and snapshots go to `window`. Gives the managed
// states for the command dispatcher: the core's handle and an empty server store. Fails only
// when the core thread cannot start.
Result<ManagedStates> setup_app(std::shared_ptr<EventEmitter> window, std::shared_ptr<CoreNeighbours> neighbours);

// The arguments without the program's own path; gives the process's exit code. --help, -h and
// --version alone print the help or the version and end the program; otherwise a data-folder
// variable that is set but empty ends it before anything else. A test mode runs without a
// window; no arguments open the window (app/window_app.h). Failures are written, with their
// causes, as one line on standard error, in the player's language (app/terminal_texts.h).
int start_launcher(std::span<const std::string> arguments);

// The process's arguments without the program's own path.
std::vector<std::string> program_arguments(int argc, char** argv);

// Ends the process at once with the exit code, output flushed and the bridge's bridge.json
// taken away (its token never outlives the launcher on disk), nothing torn down.
[[noreturn]] void end_program(int exit_code);

}  // namespace zenvar

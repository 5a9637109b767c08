#pragma once

// The interface's look-and-feel preferences in appearance.json: read_appearance answers them,
// save_appearance stores a whole record and applies the chat-presence language and the
// client-mode flag at once.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask read_appearance(CommandCall call);
CommandTask save_appearance(CommandCall call);

}  // namespace zenvar

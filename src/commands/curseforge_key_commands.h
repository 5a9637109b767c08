#pragma once

// The CurseForge key commands. Each answers which key is in force afterwards: "user", "bundled"
// or "missing".

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

// Every one reaches the credential store on the pool for blocking work, never on the thread
// that delivered the call.

// curseforge_key_status: never fails (a key that cannot be read counts as none).
CommandTask curseforge_key_status(CommandCall call);

// curseforge_set_key: `key` (a string) checked for its form, verified with CurseForge and stored
// as the user's key, on the pool for blocking work; a failure leaves the stored key as it was.
CommandTask curseforge_set_key(CommandCall call);

// curseforge_clear_key: removes the user's key and empties the CurseForge answer cache; a
// failure of the credential store fails the command with its text.
CommandTask curseforge_clear_key(CommandCall call);

}  // namespace zenvar

#pragma once

// The two CurseForge key commands that answer in the dispatcher itself. Both answer which key is
// in force: "user", "bundled" or "missing".

#include "commands/command_answer.h"
#include "commands/command_call.h"

namespace zenvar {

// curseforge_key_status: never fails (a key that cannot be read counts as none).
CommandAnswer curseforge_key_status(CommandCall& call);

// curseforge_clear_key: removes the user's key and empties the CurseForge answer cache; a
// failure of the credential store fails the command with its text.
CommandAnswer curseforge_clear_key(CommandCall& call);

}  // namespace zenvar

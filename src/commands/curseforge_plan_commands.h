#pragma once

// Installing a CurseForge mod in two steps, as Modrinth mods are: curseforge_plan resolves it with
// its required dependencies into a stored mod plan, curseforge_install hands the confirmed plan
// to the core as a mod job.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask curseforge_plan(CommandCall call);
CommandTask curseforge_install(CommandCall call);

}  // namespace zenvar

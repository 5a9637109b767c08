#pragma once

// Resource packs, shader packs and data packs in a profile: the versions of a Modrinth pack that
// suit it (content_versions), its worlds (content_worlds), the packs lying in a kind's folder
// (content_installed), and the install of one Modrinth version (content_install) or one
// CurseForge file (curseforge_content_install). Each finds its profile in a snapshot and then
// works outside the core, its file and network work on the blocking pool.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask content_versions(CommandCall call);
CommandTask content_worlds(CommandCall call);
CommandTask content_installed(CommandCall call);
CommandTask content_install(CommandCall call);
CommandTask curseforge_content_install(CommandCall call);

}  // namespace zenvar

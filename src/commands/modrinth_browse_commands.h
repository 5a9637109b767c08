#pragma once

// Browsing Modrinth without touching a profile: mods_search, mods_project, and mods_fetch_image,
// which brings a remote picture to the page through the launcher (the page itself loads none).
// None of them asks the core; each does its network work on the blocking pool.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask mods_search(CommandCall call);
CommandTask mods_project(CommandCall call);
CommandTask mods_fetch_image(CommandCall call);

}  // namespace zenvar

#pragma once

// Browsing CurseForge: curseforge_search, curseforge_categories, curseforge_project, and
// curseforge_files, the files of a project that suit one profile. Every request runs on the
// blocking pool with the key in force; without one each fails before anything is sent.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask curseforge_search(CommandCall call);
CommandTask curseforge_categories(CommandCall call);
CommandTask curseforge_project(CommandCall call);
CommandTask curseforge_files(CommandCall call);

}  // namespace zenvar

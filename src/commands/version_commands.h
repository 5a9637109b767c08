#pragma once

// The commands through which the interface reads the official version list and the version
// catalog, chooses the selected profile's game version, installs a combination of game version,
// loader and loader version into the shared store as a Quick profile's, removes one, and learns
// which combinations are installed.

#include <vector>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/subtask.h"
#include "core/core_queue.h"
#include "foundation/error.h"
#include "game/installed_versions.h"

namespace zenvar {

// The combinations installed in the data folder whose game version is official, each with the
// first Quick profile that plays it. Asks the core for every profile, then looks at the folder
// on the blocking pool; fails with the core's error or, after a failed load, its status text.
Subtask<Result<std::vector<InstalledVersion>>> installed_versions(const CoreService& core);

CommandTask list_versions(CommandCall call);
// Answers the cached catalog at once and starts its refresh in the background, which sends the
// fresh catalog to the window as an event.
CommandTask list_version_catalog(CommandCall call);
CommandTask select_version(CommandCall call);
CommandTask install_version(CommandCall call);
CommandTask remove_version(CommandCall call);
CommandTask list_installed_versions(CommandCall call);
CommandTask is_installed(CommandCall call);

}  // namespace zenvar

#pragma once

// The commands through which the interface lists, creates, selects, renames, copies, installs
// and removes game profiles, runs a profile card's action and changes a profile's loader. All
// but list_profiles and set_profile_loader only relay one request to the core.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

// The profiles of one kind (`kind`, Custom when absent), every other part of the snapshot as the
// core sent it.
CommandTask list_profiles(CommandCall call);
CommandTask create_profile(CommandCall call);
CommandTask select_profile(CommandCall call);
CommandTask rename_profile(CommandCall call);
CommandTask copy_profile(CommandCall call);
CommandTask install_profile(CommandCall call);
CommandTask remove_profile(CommandCall call);
CommandTask profile_action(CommandCall call);
// Checks a snapshot and settles the loader version before it asks the core for the change.
CommandTask set_profile_loader(CommandCall call);

}  // namespace zenvar

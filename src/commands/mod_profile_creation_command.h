#pragma once

// mods_create_fabric_profile: a new Fabric profile for the chosen mods, created through the
// wizard's road, and the first mod plan for it, stored for the user's consent. A plan that cannot
// be made leaves the profile in place and says so.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask mods_create_fabric_profile(CommandCall call);

}  // namespace zenvar

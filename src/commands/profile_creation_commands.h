#pragma once

// The commands that create a profile with a loader from the start: the profile wizard's
// create_wizard_profile, and create_configured_profile, which answers only once the creation job
// has ended. Both check a state snapshot first, so that a request bound to fail never reaches
// the core.

#include <optional>
#include <string>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/subtask.h"
#include "core/core_queue.h"
#include "records/profile.h"

namespace zenvar {

// The wizard's road, which the creation of a mod profile takes too: checks the snapshot, the
// name (at most 32 characters) and the official version list, settles the loader version and
// checks the appearance's pictures on the blocking pool, then asks the core to create the
// profile. Gives the core's reply or the first refusal.
Subtask<CoreResult> create_profile_with_loader(const CoreService& core, std::string name, std::string version_id,
                                               Loader loader, std::optional<std::string> loader_version,
                                               Appearance appearance);

CommandTask create_wizard_profile(CommandCall call);
CommandTask create_configured_profile(CommandCall call);

}  // namespace zenvar

#pragma once

// The steps of the version, mod and folder commands once they have passed the gate: install a
// game version into the shared store, remove one, select the selected profile's version, run a
// mod job on a profile, and open a folder in the file explorer.

#include <string>
#include <vector>

#include "core/app.h"
#include "core/command.h"
#include "core/core_queue.h"
#include "records/installation_records.h"

namespace zenvar {

// The names of the listed profiles, Quick and Custom, in list order, that use the combination:
// for Vanilla every profile of that game version (a loader profile needs the vanilla files too);
// for a loader only those of the same game version, loader and loader version.
std::vector<std::string> profiles_using_version(const App& app, const Combination& combination);

CoreResult carry_out(App& app, command::InstallVersion command);
CoreResult carry_out(App& app, command::RemoveVersion command);
CoreResult carry_out(App& app, command::SelectVersion command);
CoreResult carry_out(App& app, command::ModJob command);
CoreResult carry_out(App& app, command::OpenFolder command);

}  // namespace zenvar

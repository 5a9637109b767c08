#pragma once

// The steps of the profile commands once they have passed the gate: select, create, rename,
// copy, remove, install, change the loader, back up and restore game profiles.

#include "core/app.h"
#include "core/command.h"
#include "core/core_queue.h"

namespace zenvar {

CoreResult carry_out(App& app, command::SelectQuick command);
CoreResult carry_out(App& app, command::LaunchQuick command);
CoreResult carry_out(App& app, command::ProfileAction command);
CoreResult carry_out(App& app, command::SelectProfile command);
CoreResult carry_out(App& app, command::CreateProfile command);
CoreResult carry_out(App& app, command::CreateLoaderProfile command);
CoreResult carry_out(App& app, command::CreateConfiguredProfile command);
CoreResult carry_out(App& app, command::RenameProfile command);
CoreResult carry_out(App& app, command::CopyProfile command);
CoreResult carry_out(App& app, command::RemoveProfile command);
CoreResult carry_out(App& app, command::InstallProfile command);
CoreResult carry_out(App& app, command::SetProfileLoader command);
CoreResult carry_out(App& app, command::BackupProfile command);
CoreResult carry_out(App& app, command::RestoreProfile command);
CoreResult carry_out(App& app, command::RecoverProfiles command);

}  // namespace zenvar

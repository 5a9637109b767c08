#include "commands/profile_backup_commands.h"

#include "commands/core_forwarding.h"

namespace zenvar {

CommandTask backup_profile(CommandCall call) { return forward_to_core<command::BackupProfile>(std::move(call)); }

CommandTask restore_profile(CommandCall call) {
  return forward_with_arguments<bool>(std::move(call), {"confirmed"},
                                      [](bool confirmed) -> Command { return command::RestoreProfile{confirmed}; });
}

CommandTask recover_profiles(CommandCall call) { return forward_to_core<command::RecoverProfiles>(std::move(call)); }

}  // namespace zenvar

/*
 * Relays the three profile-protection requests to the core through the shared forwarding helpers;
 * only restore_profile parses arguments, and its small function builds the command that carries
 * the confirmed flag.
 */
#include "commands/profile_backup_commands.h"

#include "commands/core_forwarding.h"

namespace zenvar {

CommandTask<StateReply> backup_profile(Call<NoArguments> call) {
  return forward_to_core<command::BackupProfile>(std::move(call));
}

CommandTask<StateReply> restore_profile(Call<RestoreProfileArguments> call) {
  return forward_with_arguments(std::move(call), +[](RestoreProfileArguments arguments) -> Command {
    return command::RestoreProfile{arguments.confirmed};
  });
}

CommandTask<StateReply> recover_profiles(Call<NoArguments> call) {
  return forward_to_core<command::RecoverProfiles>(std::move(call));
}

}  // namespace zenvar

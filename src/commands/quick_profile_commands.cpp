/*
 * Relays both Quick profile requests to the core, each wrapping the parsed id in its own command;
 * the core's reply is the answer, and no snapshot is read first.
 */
#include "commands/quick_profile_commands.h"

#include "commands/core_forwarding.h"

namespace zenvar {

CommandTask<StateReply> select_quick(Call<IdArguments> call) {
  return forward_with_arguments(std::move(call),
                                +[](IdArguments arguments) -> Command { return command::SelectQuick{arguments.id}; });
}

CommandTask<StateReply> launch_quick(Call<IdArguments> call) {
  return forward_with_arguments(std::move(call),
                                +[](IdArguments arguments) -> Command { return command::LaunchQuick{arguments.id}; });
}

}  // namespace zenvar

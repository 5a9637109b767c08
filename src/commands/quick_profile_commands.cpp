#include "commands/quick_profile_commands.h"

#include "commands/core_forwarding.h"
#include "foundation/uuid.h"

namespace zenvar {

CommandTask select_quick(CommandCall call) {
  return forward_with_arguments<Uuid>(std::move(call), {"id"},
                                      [](Uuid id) -> Command { return command::SelectQuick{id}; });
}

CommandTask launch_quick(CommandCall call) {
  return forward_with_arguments<Uuid>(std::move(call), {"id"},
                                      [](Uuid id) -> Command { return command::LaunchQuick{id}; });
}

}  // namespace zenvar

#include "commands/core_request_commands.h"

#include <string>

#include "commands/core_forwarding.h"
#include "foundation/uuid.h"
#include "records/snapshot.h"
#include "records/state.h"

namespace zenvar {

CommandTask get_state(CommandCall call) { return forward_to_core<command::Snapshot>(std::move(call)); }
CommandTask read_settings(CommandCall call) { return forward_to_core<command::Snapshot>(std::move(call)); }
CommandTask list_accounts(CommandCall call) { return forward_to_core<command::Snapshot>(std::move(call)); }
CommandTask microsoft_login(CommandCall call) { return forward_to_core<command::MicrosoftLogin>(std::move(call)); }
CommandTask check_java(CommandCall call) { return forward_to_core<command::CheckJava>(std::move(call)); }
CommandTask install_java(CommandCall call) { return forward_to_core<command::InstallJava>(std::move(call)); }
CommandTask launch_game(CommandCall call) { return forward_to_core<command::LaunchGame>(std::move(call)); }
CommandTask zclient_play(CommandCall call) { return forward_to_core<command::ZClientPlay>(std::move(call)); }
CommandTask zclient_install(CommandCall call) { return forward_to_core<command::ZClientInstall>(std::move(call)); }
CommandTask cancel_operation(CommandCall call) { return forward_to_core<command::CancelOperation>(std::move(call)); }

CommandTask add_local_account(CommandCall call) {
  return forward_with_arguments<std::string>(
      std::move(call), {"name"}, [](std::string name) -> Command { return command::AddLocalAccount{std::move(name)}; });
}

CommandTask remove_account(CommandCall call) {
  return forward_with_arguments<Uuid>(std::move(call), {"id"},
                                      [](Uuid id) -> Command { return command::RemoveAccount{id}; });
}

CommandTask select_account(CommandCall call) {
  return forward_with_arguments<Uuid>(std::move(call), {"id"},
                                      [](Uuid id) -> Command { return command::SelectAccount{id}; });
}

CommandTask save_settings(CommandCall call) {
  return forward_with_arguments<Settings>(std::move(call), {"settings"}, [](Settings settings) -> Command {
    return command::SaveSettings{std::move(settings)};
  });
}

CommandTask get_news(CommandCall call) {
  return forward_with_arguments<bool>(std::move(call), {"refresh"},
                                      [](bool refresh) -> Command { return command::GetNews{refresh}; });
}

CommandTask open_folder(CommandCall call) {
  return forward_with_arguments<FolderTarget>(
      std::move(call), {"target"}, [](FolderTarget target) -> Command { return command::OpenFolder{target}; });
}

CommandTask open_external(CommandCall call) {
  return forward_with_arguments<std::string>(
      std::move(call), {"url"}, [](std::string url) -> Command { return command::OpenExternal{std::move(url)}; });
}

}  // namespace zenvar

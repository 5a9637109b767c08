/*
 * Maps page commands onto single core requests and answers with the state the core sends back.
 * Commands without arguments name their request type as a template argument; the others pass a
 * small function that builds the request from the parsed record. These functions are not
 * coroutines themselves: they return the suspended task made by the forwarding template, so
 * nothing is sent until the runtime starts it.
 */
#include "commands/core_request_commands.h"

#include <string>

#include "commands/core_forwarding.h"
#include "foundation/uuid.h"

namespace zenvar {

// This command and the next two send the same Snapshot request, so the page gets the whole state
// from each and picks out its part.
CommandTask<StateReply> get_state(Call<NoArguments> call) {
  return forward_to_core<command::Snapshot>(std::move(call));
}
CommandTask<StateReply> read_settings(Call<NoArguments> call) {
  return forward_to_core<command::Snapshot>(std::move(call));
}
CommandTask<StateReply> list_accounts(Call<NoArguments> call) {
  return forward_to_core<command::Snapshot>(std::move(call));
}
// From here to cancel_operation the request type is the only difference; the call's arguments are
// never read.
CommandTask<StateReply> microsoft_login(Call<NoArguments> call) {
  return forward_to_core<command::MicrosoftLogin>(std::move(call));
}
CommandTask<StateReply> check_java(Call<NoArguments> call) {
  return forward_to_core<command::CheckJava>(std::move(call));
}
CommandTask<StateReply> install_java(Call<NoArguments> call) {
  return forward_to_core<command::InstallJava>(std::move(call));
}
CommandTask<StateReply> launch_game(Call<NoArguments> call) {
  return forward_to_core<command::LaunchGame>(std::move(call));
}
CommandTask<StateReply> zclient_play(Call<NoArguments> call) {
  return forward_to_core<command::ZClientPlay>(std::move(call));
}
CommandTask<StateReply> zclient_install(Call<NoArguments> call) {
  return forward_to_core<command::ZClientInstall>(std::move(call));
}
CommandTask<StateReply> cancel_operation(Call<NoArguments> call) {
  return forward_to_core<command::CancelOperation>(std::move(call));
}

CommandTask<StateReply> add_local_account(Call<AddLocalAccountArguments> call) {
  // The plus turns the lambda into a function pointer, without which A could not be deduced. The
  // return type must be spelled Command to match that pointer's type, and the lambda can have no
  // captures.
  return forward_with_arguments(std::move(call), +[](AddLocalAccountArguments arguments) -> Command {
    return command::AddLocalAccount{std::move(arguments.name)};
  });
}

CommandTask<StateReply> remove_account(Call<IdArguments> call) {
  return forward_with_arguments(std::move(call),
                                +[](IdArguments arguments) -> Command { return command::RemoveAccount{arguments.id}; });
}

// Shares its argument record with remove_account, so the compiler would not notice if the two
// request types were swapped.
CommandTask<StateReply> select_account(Call<IdArguments> call) {
  return forward_with_arguments(std::move(call),
                                +[](IdArguments arguments) -> Command { return command::SelectAccount{arguments.id}; });
}

CommandTask<StateReply> save_settings(Call<SaveSettingsArguments> call) {
  // The record arrives by value, so the settings can be moved into the request instead of copied.
  return forward_with_arguments(std::move(call), +[](SaveSettingsArguments arguments) -> Command {
    return command::SaveSettings{std::move(arguments.settings)};
  });
}

CommandTask<StateReply> get_news(Call<RefreshArguments> call) {
  return forward_with_arguments(
      std::move(call), +[](RefreshArguments arguments) -> Command { return command::GetNews{arguments.refresh}; });
}

CommandTask<StateReply> open_folder(Call<OpenFolderArguments> call) {
  return forward_with_arguments(std::move(call), +[](OpenFolderArguments arguments) -> Command {
    return command::OpenFolder{arguments.target};
  });
}

CommandTask<StateReply> open_external(Call<UrlArguments> call) {
  return forward_with_arguments(std::move(call), +[](UrlArguments arguments) -> Command {
    return command::OpenExternal{std::move(arguments.url)};
  });
}

}  // namespace zenvar

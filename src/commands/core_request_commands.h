#pragma once

// The commands that do no work of their own: each sends one request to the core and answers the
// core's reply, the state snapshot, or its error text.

#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask get_state(CommandCall call);
CommandTask read_settings(CommandCall call);
CommandTask list_accounts(CommandCall call);
CommandTask add_local_account(CommandCall call);
CommandTask microsoft_login(CommandCall call);
CommandTask remove_account(CommandCall call);
CommandTask select_account(CommandCall call);
CommandTask save_settings(CommandCall call);
CommandTask get_news(CommandCall call);
CommandTask check_java(CommandCall call);
CommandTask install_java(CommandCall call);
CommandTask launch_game(CommandCall call);
CommandTask zclient_play(CommandCall call);
CommandTask zclient_install(CommandCall call);
CommandTask cancel_operation(CommandCall call);
CommandTask open_folder(CommandCall call);
CommandTask open_external(CommandCall call);

}  // namespace zenvar

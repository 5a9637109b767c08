#pragma once

// The server browser's commands: the list of community servers, one server's live status, the
// player's own votes, ratings and favourites, a server's links, and joining a server. Every one
// but servers_votes works on the ServerStore, the managed state `store`.

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

// Asynchronous: the list after the core's snapshot, a ping, a launch through the core.
CommandTask servers_list(CommandCall call);
CommandTask server_ping(CommandCall call);
CommandTask join_server(CommandCall call);

// A small file in the data folder, or the desktop's opener: each runs inside its task.
CommandAnswer server_favorite(CommandCall& call);
CommandAnswer server_rate(CommandCall& call);
CommandAnswer server_vote(CommandCall& call);
CommandAnswer servers_votes(CommandCall& call);
CommandAnswer server_open_link(CommandCall& call);

}  // namespace zenvar

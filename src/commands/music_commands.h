#pragma once

// The music widget's commands: thin wrappers around the music service's operations on the
// process's session, which they share with the client mod's bridge. None reads a managed state;
// they run their network work, the sign-in's wait for the browser and the credential store's
// calls on the blocking pool.

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask spotify_login(CommandCall call);
CommandTask spotify_status(CommandCall call);
CommandTask spotify_now_playing(CommandCall call);
CommandTask spotify_control(CommandCall call);

// Forgets the tokens in memory and in the credential store.
CommandTask spotify_logout(CommandCall call);

}  // namespace zenvar

#pragma once

// The music widget's commands: thin wrappers around the music service's operations on the
// process's session, which they share with the client mod's bridge. None reads a managed state;
// the four asynchronous ones run their network work (and the sign-in's wait for the browser) on
// the blocking pool.

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

CommandTask spotify_login(CommandCall call);
CommandTask spotify_status(CommandCall call);
CommandTask spotify_now_playing(CommandCall call);
CommandTask spotify_control(CommandCall call);

// Synchronous: forgets the tokens in memory and in the credential store.
CommandAnswer spotify_logout(CommandCall& call);

}  // namespace zenvar

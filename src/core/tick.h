#pragma once

// The tick: applying what the job threads have reported since the last turn.

#include <string>

#include "core/app.h"

namespace zenvar {

// Takes every waiting event, in the order sent, and applies each to the App. Never waits.
void run_tick(App& app);

// Starts the job that looks the server up in the server list and shows it in the chat presence.
void start_server_presence_job(App& app, std::string server);

}  // namespace zenvar

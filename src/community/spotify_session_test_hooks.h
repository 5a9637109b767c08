#pragma once

// Test executables only: the process's music session can be one of the test's own. Linking
// this module replaces the launcher's process session (spotify_process_session.cpp).

#include "community/spotify_session.h"

namespace zenvar {

// process_spotify_session() gives `session` until this is called with null.
void replace_process_spotify_session(SpotifySession* session);

}  // namespace zenvar

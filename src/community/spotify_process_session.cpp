/*
 * Binds the process-wide session to the desktop's, on its default port.
 */
#include "community/spotify_session.h"

namespace zenvar {

SpotifySession& process_spotify_session() { return desktop_spotify_session(); }

}  // namespace zenvar

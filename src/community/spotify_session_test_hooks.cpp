#include "community/spotify_session_test_hooks.h"

#include <atomic>

namespace zenvar {
namespace {

std::atomic<SpotifySession*> replaced_session = nullptr;

}  // namespace

void replace_process_spotify_session(SpotifySession* session) { replaced_session = session; }

SpotifySession& process_spotify_session() {
  if (SpotifySession* replaced = replaced_session.load()) return *replaced;
  return desktop_spotify_session();
}

}  // namespace zenvar

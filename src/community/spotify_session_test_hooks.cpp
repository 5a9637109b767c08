#include "community/spotify_session_test_hooks.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace zenvar {
namespace {

std::atomic<SpotifySession*> replaced_session = nullptr;

// The sign-in's callback port a window test gives its launcher (ZENVARLAUNCHER_TEST_SPOTIFY_CALLBACK_PORT),
// or the music service's own. The fixed port lies in the range from which the system draws the
// local ports of outgoing connections: on a machine running many tests, a loopback connection
// holding it (even one that has ended, for a minute after) refused the sign-in its listener.
std::uint16_t callback_port() {
  const char* set = std::getenv("ZENVARLAUNCHER_TEST_SPOTIFY_CALLBACK_PORT");
  if (set == nullptr) return kSpotifyCallbackPort;
  const std::string_view text(set);
  std::uint16_t port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port == 0) return kSpotifyCallbackPort;
  return port;
}

}  // namespace

void replace_process_spotify_session(SpotifySession* session) { replaced_session = session; }

SpotifySession& process_spotify_session() {
  if (SpotifySession* replaced = replaced_session.load()) return *replaced;
  return desktop_spotify_session(callback_port());
}

}  // namespace zenvar

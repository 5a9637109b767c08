#pragma once

// The connection to the user's music-service (Spotify) account: the browser sign-in with PKCE,
// answered on a loopback listener; the refresh token in the credential store; the short-lived
// access token in memory only. Tokens never appear in a log, an error or a file.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "platform/credential_store.h"
#include "platform/media_session.h"
#include "platform/opener.h"

namespace zenvar {

inline constexpr std::uint16_t kSpotifyCallbackPort = 43821;
inline constexpr std::string_view kSpotifyClientId = "8d1f3c5a7b9e4d2f0a6c8e1b3d5f7a90";
inline constexpr std::string_view kSpotifyScopes =
    "user-read-playback-state user-modify-playback-state user-read-currently-playing";
inline constexpr std::string_view kSpotifyAccountsHost = "accounts.spotify.com";
inline constexpr std::string_view kSpotifyCredentialService = "ZenvarLauncher.Spotify";
inline constexpr std::string_view kSpotifyCredentialUser = "refresh-token";
inline constexpr std::chrono::seconds kSpotifySignInLimit{180};

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// The desktop application's media session, the fallback of player control for accounts without
// Premium: whether it took the action, refused it or does not run, or the failure.
using DesktopPlayer = std::function<Result<platform::MediaOutcome>(platform::MediaAction action, std::int64_t value)>;
// The music service's desktop application on the session bus.
DesktopPlayer system_desktop_player();

// What the music service needs from its surroundings; the program passes the real ones, tests
// their own.
struct SpotifyEnvironment {
  platform::CredentialStore* credentials = nullptr;
  platform::Opener opener = platform::system_opener();
  std::uint16_t callback_port = kSpotifyCallbackPort;
  std::chrono::milliseconds sign_in_limit = kSpotifySignInLimit;
  DesktopPlayer desktop = system_desktop_player();
};

// "400 Bad Request": a status with its standard reason phrase.
std::string status_with_reason(int status);

// What the music service answered: the status and the whole body.
struct SpotifyAnswer {
  int status = 0;
  std::string body;
};

// One request to the music service on a client of its own (10 s to connect, 20 s in all, no
// redirects). A body longer than `max_body_bytes` fails with "Spotify yanıtı çok büyük.".
Result<SpotifyAnswer> send_spotify_request(const HttpRequest& request, std::size_t max_body_bytes);

// The process-wide session: the cached access token and the one-sign-in-at-a-time flag.
class SpotifySession {
 public:
  explicit SpotifySession(SpotifyEnvironment environment);

  const SpotifyEnvironment& environment() const { return environment_; }
  // "http://127.0.0.1:<port>/callback".
  std::string redirect_uri() const;

  Status authorize();
  Result<nlohmann::json> token_request(const FormPairs& pairs) const;
  Result<std::string> store_tokens(const nlohmann::json& answer);
  std::optional<std::string> read_refresh_token() const;
  // The cached access token when it expires more than 30 s from now.
  std::optional<std::string> cached_token() const;
  void clear_token();
  Status forget();

 private:
  Result<std::string> wait_for_code(int listener, const std::string& state);

  SpotifyEnvironment environment_;
  mutable std::mutex token_mutex_;
  std::optional<std::pair<std::string, std::chrono::steady_clock::time_point>> token_;
  std::atomic<bool> signing_in_ = false;
};

// The session on the desktop's credential store, opener and media session, made on the first
// call. Its sign-in listens on `callback_port`, which only a test executable sets to another port
// than the one the music service knows (spotify_session_test_hooks.cpp).
SpotifySession& desktop_spotify_session(std::uint16_t callback_port = kSpotifyCallbackPort);

// The session of the whole process, which the commands and the client mod share: the desktop's
// (spotify_process_session.cpp), or in a test executable the one a test put in its place
// (spotify_session_test_hooks.h). The executable being linked chooses.
SpotifySession& process_spotify_session();

}  // namespace zenvar

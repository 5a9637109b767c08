#pragma once

// The music widget: the Web API calls with the user's access token (refreshed once on 401),
// player control with the desktop application as the fallback for accounts without Premium,
// what is playing, and whether an account is connected.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "community/spotify_session.h"
#include "foundation/error.h"
#include "platform/media_session.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

inline constexpr std::string_view kSpotifyApiHost = "api.spotify.com";
inline constexpr std::string_view kPremiumRequiredText = "Bu işlem Spotify Premium gerektirir.";

struct NowPlaying {
  std::string title;
  std::string artists;
  std::string album;
  std::optional<std::string> image;
  std::optional<std::string> url;
  std::uint64_t duration_ms = 0;
  std::uint64_t progress_ms = 0;
  bool is_playing = false;
  bool shuffle = false;
  std::optional<std::string> device;
  std::optional<std::uint8_t> volume;

  friend bool operator==(const NowPlaying&, const NowPlaying&) = default;
};

struct SpotifyStatus {
  bool connected = false;
  std::optional<std::string> name;
  std::string redirect_uri;

  friend bool operator==(const SpotifyStatus&, const SpotifyStatus&) = default;
};

std::string serialize_now_playing(const std::optional<NowPlaying>& playing);
std::string serialize_spotify_status(const SpotifyStatus& status);
json::Value write_json(const NowPlaying& value);
json::Value write_json(const SpotifyStatus& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<NowPlaying>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<SpotifyStatus>);

using QueryPair = std::pair<std::string, std::string>;

// One Web API request: a JSON value, nothing (no content), or an error.
Result<std::optional<nlohmann::json>> spotify_api(SpotifySession& session, std::string_view method,
                                                  std::string_view path, const std::optional<QueryPair>& query = {});

// Without Premium, the control goes to the session's desktop player.
Status control_spotify_player(SpotifySession& session, std::string_view action, std::optional<std::int64_t> value);
Status control_spotify_desktop_app(std::string_view action, std::optional<std::int64_t> value,
                                   const DesktopPlayer& desktop);
Result<std::optional<NowPlaying>> fetch_spotify_playback(SpotifySession& session);
Result<SpotifyStatus> fetch_spotify_profile(SpotifySession& session);

}  // namespace zenvar

/*
 * Reads and controls the user's Spotify playback through the Web API. Player and profile requests
 * go through spotify_api, which gets a token from the session, refreshing it when none is cached,
 * and tries once more after a 401. Its outcome is JSON, nothing, or an error whose kind matters:
 * control_spotify_player turns to the desktop application when Premium is required. Answers are
 * read with lookups that give null for anything missing, so an incomplete reply leaves fields
 * empty or at a default.
 */
#include "community/spotify_player.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "foundation/http_client.h"
#include "foundation/url.h"
#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// The specialization has to stand before the first use of write_record or describe_record with
// this type. Each pair ties a JSON key to the member that holds its value.
template <>
struct RecordTraits<NowPlaying> : RecordOptions {
  static constexpr std::string_view name = "NowPlaying";
  static constexpr auto fields = std::make_tuple(
      field("title", &NowPlaying::title), field("artists", &NowPlaying::artists), field("album", &NowPlaying::album),
      field("image", &NowPlaying::image), field("url", &NowPlaying::url),
      field("duration_ms", &NowPlaying::duration_ms), field("progress_ms", &NowPlaying::progress_ms),
      field("is_playing", &NowPlaying::is_playing), field("shuffle", &NowPlaying::shuffle),
      field("device", &NowPlaying::device), field("volume", &NowPlaying::volume));
};

template <>
struct RecordTraits<SpotifyStatus> : RecordOptions {
  static constexpr std::string_view name = "SpotifyStatus";
  static constexpr auto fields = std::make_tuple(field("connected", &SpotifyStatus::connected),
                                                 field("name", &SpotifyStatus::name),
                                                 field("redirect_uri", &SpotifyStatus::redirect_uri));
};

}  // namespace zenvar::json

namespace zenvar {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxApiAnswerBytes = 4 << 20;
// 24 hours in milliseconds; a seek beyond it is refused before any request is made.
constexpr std::int64_t kMaxSeekMs = 86'400'000;

// Gives a shared null for a missing key or a value that is not an object, so nested lookups need
// no checks in between. A found member is valid only while the value searched exists.
const Json& at(const Json& value, const char* key) {
  static const Json null_value;
  if (!value.is_object()) return null_value;
  const auto found = value.find(key);
  return found == value.end() ? null_value : *found;
}

std::optional<std::string> text_at(const Json& value, const char* key) {
  const Json& found = at(value, key);
  if (!found.is_string()) return std::nullopt;
  return found.get<std::string>();
}

// Whole numbers from 0 up count; 12.0, -1 and "12" give nothing, and the caller chooses the
// default.
std::optional<std::uint64_t> count_at(const Json& value, const char* key) {
  const Json& found = at(value, key);
  if (found.is_number_unsigned()) return found.get<std::uint64_t>();
  if (found.is_number_integer() && found.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(found.get<std::int64_t>());
  return std::nullopt;
}

// Bytes outside the unreserved set become a percent sign and two upper-case hex digits, so
// "track,episode" is sent as "track%2Cepisode". The loop variable is unsigned because std::isalnum
// must not be given a negative char.
std::string encode_query_value(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

// Chooses the text by HTTP status, then by Spotify's reason or words in its message. Within 403
// the Premium refusal is tested first and gets its own error kind, which control_spotify_player
// looks for. Anything unmatched shows the status with Spotify's own message.
Error api_error(int status, const Json& body) {
  const std::string reason = text_at(at(body, "error"), "reason").value_or("");
  const std::string message = text_at(at(body, "error"), "message").value_or("");
  std::string lower = message;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (status == 403 && (reason == "PREMIUM_REQUIRED" || message.find("Premium") != std::string::npos)) {
    return Error(ErrorKind::PremiumRequired, std::string(kPremiumRequiredText));
  }
  if (status == 403 && lower.find("registered") != std::string::npos) {
    return Error("Bu Spotify hesabı, geliştirici panelindeki uygulamaya kullanıcı olarak eklenmemiş.");
  }
  if (status == 404 && (reason == "NO_ACTIVE_DEVICE" || message.find("device") != std::string::npos)) {
    return Error("Etkin bir Spotify cihazı yok. Spotify uygulamasını açıp bir şarkı başlat.");
  }
  if (status == 429) return Error("Spotify çok fazla istek aldı; biraz bekle.");
  return Error(fmt::format("Spotify isteği başarısız ({}) {}", status_with_reason(status), message));
}

// A cached token is used without a request. Otherwise the refresh token is exchanged, and the
// result of store_tokens becomes the result here.
Result<std::string> access_token(SpotifySession& session) {
  if (auto cached = session.cached_token()) return std::move(*cached);
  const auto refresh = session.read_refresh_token();
  if (!refresh) return fail("Spotify bağlı değil.");
  auto answer = session.token_request(
      {{"grant_type", "refresh_token"}, {"refresh_token", *refresh}, {"client_id", std::string(kSpotifyClientId)}});
  if (!answer) {
    // Only a revoked grant makes the session forget its login; any other error is passed on, so
    // that a later call can try the refresh again.
    if (answer.error().kind() == ErrorKind::GrantRevoked) {
      (void)session.forget();
      return fail("Spotify oturumu sona erdi. Yeniden bağlan.");
    }
    return std::unexpected(answer.error());
  }
  return session.store_tokens(*answer);
}

// The image of the list closest to 300 pixels wide; without a width an image counts as 300 away.
std::optional<std::string> choose_cover(const Json& item) {
  const Json* images = &at(at(item, "album"), "images");
  // Podcast episodes have no album and carry their images on the item itself. A pointer is used
  // because a reference could not be switched to the other list.
  if (!images->is_array()) images = &at(item, "images");
  if (!images->is_array()) return std::nullopt;
  std::optional<std::string> chosen;
  std::uint64_t best = 0;
  for (const Json& image : *images) {
    const auto url = text_at(image, "url");
    if (!url) continue;
    const auto width = count_at(image, "width");
    const std::uint64_t distance = width ? (*width > 300 ? *width - 300 : 300 - *width) : 300;
    // Strictly less, so the first of equally close images stays. Widths 640, 300 and 64 are 340, 0
    // and 236 away, which picks the second.
    if (!chosen || distance < best) {
      chosen = url;
      best = distance;
    }
  }
  return chosen;
}

std::string collect_names(const Json& array) {
  std::string joined;
  for (const Json& element : array) {
    const auto name = text_at(element, "name");
    if (!name) continue;
    if (!joined.empty()) joined += ", ";
    joined += *name;
  }
  return joined;
}

// "volume" has no counterpart here, so without Premium it ends in the Premium error of
// control_spotify_desktop_app.
std::optional<platform::MediaAction> media_action(std::string_view action) {
  if (action == "play") return platform::MediaAction::Play;
  if (action == "pause") return platform::MediaAction::Pause;
  if (action == "next") return platform::MediaAction::Next;
  if (action == "previous") return platform::MediaAction::Previous;
  if (action == "seek") return platform::MediaAction::Seek;
  if (action == "shuffle") return platform::MediaAction::Shuffle;
  return std::nullopt;
}

}  // namespace

std::string serialize_now_playing(const std::optional<NowPlaying>& playing) { return json::write_text(playing); }

std::string serialize_spotify_status(const SpotifyStatus& status) { return json::write_text(status); }

json::Value write_json(const NowPlaying& value) { return json::write_record(value); }
json::Value write_json(const SpotifyStatus& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<NowPlaying>) {
  return json::describe_record<NowPlaying>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<SpotifyStatus>) {
  return json::describe_record<SpotifyStatus>(describer);
}

// An error means failure, while an empty optional means success without content. Only the query is
// encoded, so the path must already be fit for a URL.
Result<std::optional<Json>> spotify_api(SpotifySession& session, std::string_view method, std::string_view path,
                                        const std::optional<QueryPair>& query) {
  std::string address = fmt::format("https://{}/v1/{}", kSpotifyApiHost, path);
  if (query) address += "?" + encode_query_value(query->first) + "=" + encode_query_value(query->second);
  auto url = Url::parse(address);
  if (!url) return std::unexpected(url.error());
  for (int attempt = 0;; ++attempt) {
    auto token = access_token(session);
    if (!token) return std::unexpected(token.error());
    HttpRequest request{.url = *url, .method = std::string(method), .headers = {{"Authorization", "Bearer " + *token}}};
    // Arguments of these requests travel in the query; the zero length states that there is no
    // body.
    if (method != "GET") request.headers.emplace_back("Content-Length", "0");
    const auto sent = send_spotify_request(request, kMaxApiAnswerBytes);
    if (!sent) return std::unexpected(sent.error());
    // The token may have expired or been withdrawn while cached, so it is dropped and the next
    // round obtains another. A second 401 falls through to api_error, which keeps the loop from
    // running on.
    if (sent->status == 401 && attempt == 0) {
      session.clear_token();
      continue;
    }
    if (sent->status == 204) return std::optional<Json>();
    auto parsed = json::parse_value(sent->body);
    // An unparsable body becomes null: with a 2xx status that counts as no content, and otherwise
    // api_error still has the status to build its message from.
    Json body = parsed ? std::move(*parsed) : Json();
    if (sent->status >= 200 && sent->status <= 299) {
      if (body.is_null()) return std::optional<Json>();
      return std::optional<Json>(std::move(body));
    }
    return std::unexpected(api_error(sent->status, body));
  }
}

// Values are checked before anything is sent, so a bad one never costs a request.
Status control_spotify_player(SpotifySession& session, std::string_view action, std::optional<std::int64_t> value) {
  std::string method = "PUT";
  std::string path;
  std::optional<QueryPair> query;
  if (action == "play" || action == "pause") {
    path = "me/player/" + std::string(action);
  } else if (action == "next" || action == "previous") {
    method = "POST";
    path = "me/player/" + std::string(action);
  } else if (action == "seek") {
    if (!value || *value < 0 || *value > kMaxSeekMs) return fail("Konum geçersiz.");
    path = "me/player/seek";
    query = QueryPair{"position_ms", std::to_string(*value)};
  } else if (action == "volume") {
    if (!value || *value < 0 || *value > 100) return fail("Ses düzeyi geçersiz.");
    path = "me/player/volume";
    query = QueryPair{"volume_percent", std::to_string(*value)};
  } else if (action == "shuffle") {
    path = "me/player/shuffle";
    // An absent value does not equal 1, so it turns shuffle off.
    query = QueryPair{"state", value == 1 ? "true" : "false"};
  } else {
    return fail("Spotify işlemi geçersiz.");
  }
  auto answer = spotify_api(session, method, path, query);
  if (answer) return {};
  // The checks above have already limited a seek to 86,400,000 ms, so the fallback's
  // multiplication by 1000 fits easily in 64 bits.
  if (answer.error().kind() == ErrorKind::PremiumRequired) return control_spotify_desktop_app(action, value, session.environment().desktop);
  return std::unexpected(answer.error());
}

Status control_spotify_desktop_app(std::string_view action, std::optional<std::int64_t> value,
                                   const DesktopPlayer& desktop) {
  const auto media = media_action(action);
  if (!media) return std::unexpected(Error(ErrorKind::PremiumRequired, std::string(kPremiumRequiredText)));
  // The value is dereferenced just below for a seek, so an absent one must stop here. A seek to
  // 90,000 ms is passed on as 90,000,000 microseconds.
  if (*media == platform::MediaAction::Seek && !value) return fail("Konum geçersiz.");
  // Milliseconds become the media session's microseconds; shuffle is on exactly for 1.
  const std::int64_t argument = *media == platform::MediaAction::Seek      ? *value * 1000
                                : *media == platform::MediaAction::Shuffle ? (value == 1 ? 1 : 0)
                                                                           : 0;
  auto done = desktop(*media, argument);
  if (!done) return std::unexpected(done.error());
  switch (*done) {
    case platform::MediaOutcome::Done:
      return {};
    case platform::MediaOutcome::Refused:
      return fail("Spotify bu işlemi şu anda kabul etmedi.");
    case platform::MediaOutcome::NoPlayer:
      break;
  }
  return fail("Premium olmadan kontrol için Spotify masaüstü uygulamasının bu bilgisayarda açık olması gerekir.");
}

// An empty optional means that there is nothing to show, which is not an error: no content from
// the player, a paused state whose device is gone, or no current item.
Result<std::optional<NowPlaying>> fetch_spotify_playback(SpotifySession& session) {
  auto player = spotify_api(session, "GET", "me/player", QueryPair{"additional_types", "track,episode"});
  if (!player) return std::unexpected(player.error());
  if (!*player) return std::optional<NowPlaying>();
  const Json& state = **player;
  // A paused state can name a device that is no longer available, so it is kept only if the device
  // list still has that id. A playing state skips the extra request, and a paused one without a
  // device id is kept.
  if (at(state, "is_playing") != true) {
    auto devices = spotify_api(session, "GET", "me/player/devices");
    if (!devices) return std::unexpected(devices.error());
    if (const auto device_id = text_at(at(state, "device"), "id")) {
      const Json listed = *devices ? at(**devices, "devices") : Json();
      const bool present = listed.is_array() && std::ranges::any_of(listed, [&](const Json& device) {
                             return text_at(device, "id") == device_id;
                           });
      if (!present) return std::optional<NowPlaying>();
    }
  }
  const Json& item = at(state, "item");
  if (!item.is_object()) return std::optional<NowPlaying>();
  NowPlaying playing;
  playing.title = text_at(item, "name").value_or("");
  const Json& artists = at(item, "artists");
  // Episodes have no artists array, so the name of their show stands in.
  playing.artists = artists.is_array() ? collect_names(artists) : text_at(at(item, "show"), "name").value_or("");
  playing.album = text_at(at(item, "album"), "name").value_or("");
  playing.image = choose_cover(item);
  playing.url = text_at(at(item, "external_urls"), "spotify");
  playing.duration_ms = count_at(item, "duration_ms").value_or(0);
  playing.progress_ms = count_at(state, "progress_ms").value_or(0);
  playing.is_playing = at(state, "is_playing") == true;
  playing.shuffle = at(state, "shuffle_state") == true;
  playing.device = text_at(at(state, "device"), "name");
  if (const auto volume = count_at(at(state, "device"), "volume_percent")) {
    // Clamped before narrowing: 300 cast straight to 8 bits would become 44.
    playing.volume = static_cast<std::uint8_t>(std::min<std::uint64_t>(*volume, 100));
  }
  return std::optional<NowPlaying>(std::move(playing));
}

// Without a refresh token the answer is "not connected" and no request is made. With one, a failed
// call is returned as an error, not as a disconnected status.
Result<SpotifyStatus> fetch_spotify_profile(SpotifySession& session) {
  if (!session.read_refresh_token()) return SpotifyStatus{false, std::nullopt, session.redirect_uri()};
  auto me = spotify_api(session, "GET", "me");
  if (!me) return std::unexpected(me.error());
  const Json profile = *me ? std::move(**me) : Json();
  auto name = text_at(profile, "display_name");
  // Spotify may give a null display name; the account id then takes its place, and if that is
  // missing too the name stays empty.
  if (!name) name = text_at(profile, "id");
  return SpotifyStatus{true, std::move(name), session.redirect_uri()};
}

}  // namespace zenvar

/*
 * Puts fixed news, music accounts, a player Web API and cover pictures on the given HTTPS server,
 * then starts loopback game servers and the name server that leads to them. Feeds and pictures are
 * built once at registration, while the account and player routes compute each answer from one
 * shared MusicAccount. A sign-in runs from authorize(), which stores a code, through token(),
 * which trades it for tokens, to api(), which checks the access token before touching the player.
 * start() launches the game servers before the name server, because its records need their ports.
 * The drawing helpers throw when a picture cannot be encoded, and start() turns that into a failed
 * Result.
 */
#include "fake_services/community_services.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "community/image_pixels.h"
#include "community/server_list.h"
#include "fake_game_server.h"
#include "foundation/base64.h"
#include "foundation/digest.h"
#include "foundation/url.h"
#include "loopback_dns.h"
#include "loopback_sockets.h"

namespace zenvar::testing {
namespace {

using nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

constexpr std::string_view kNewsHost = "launchercontent.mojang.com";
constexpr std::string_view kAccountsHost = "accounts.spotify.com";
constexpr std::string_view kApiHost = "api.spotify.com";
// Both the cover routes and the picture addresses in the player's answers are built from this
// host, so the two stay in step.
constexpr std::string_view kCoverHost = "image-cdn-ak.spotifycdn.com";

// ---- Pictures, drawn here: skies, hills, suns and badges. ----

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
};

// The clamp holds t within 0 to 1, so a channel cannot leave its byte. The subtraction is done in
// int and may be negative: from 23 to 236 at 0.5 gives 129.5, rounded to 130.
Colour mix(Colour from, Colour to, double t) {
  const auto channel = [t](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * std::clamp(t, 0.0, 1.0)));
  };
  return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b)};
}

// Does no bounds check: x must be below the width and y below the height. Rows are stored one
// after another at four bytes a pixel, so in a picture 64 wide the pixel x 2, y 1 starts at byte
// (64 + 2) * 4 = 264. Widening y first keeps the product out of 32-bit arithmetic.
void put(RgbaImage& image, std::uint32_t x, std::uint32_t y, Colour colour, std::uint8_t alpha = 255) {
  std::uint8_t* pixel = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
  pixel[0] = colour.r;
  pixel[1] = colour.g;
  pixel[2] = colour.b;
  pixel[3] = alpha;
}

// The vector starts zeroed, so every pixel is fully transparent until put() writes it; badge()
// relies on that for its corners.
RgbaImage blank(std::uint32_t width, std::uint32_t height) {
  return RgbaImage{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
}

// The rows of kArticles fill this by position, so reordering the colours would repaint every
// picture without a compile error.
struct Scene {
  Colour sky_top, sky_bottom, sun, far_hills, near_hills;
  double sun_x;  // 0 to 1 across the picture
};

// A sky fading downwards, a sun, and two rows of rolling hills.
RgbaImage landscape(std::uint32_t width, std::uint32_t height, const Scene& scene) {
  RgbaImage image = blank(width, height);
  // All measures scale with the picture: at 960 by 540 with sun_x 0.7 the sun is centred on (672,
  // 189) with a radius of 64.8.
  const double sun_x = scene.sun_x * width, sun_y = height * 0.35, sun_r = height * 0.12;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      // y grows downwards. The far ridge stays between 0.56 and 0.68 of the height and the near
      // one between 0.73 and 0.83, so they cannot cross, and the sun, which ends at 0.47, stays
      // clear of both.
      const double far = height * (0.62 + 0.06 * std::sin(u * 7.0 + 1.3));
      const double near = height * (0.78 + 0.05 * std::sin(u * 4.0 + 0.4));
      Colour colour = mix(scene.sky_top, scene.sky_bottom, static_cast<double>(y) / height);
      if (std::hypot(x - sun_x, y - sun_y) < sun_r) colour = scene.sun;
      if (y > far) colour = scene.far_hills;
      // Must follow the far-hills test, since each pixel below the near ridge is below the far one
      // too. The blend runs from 0 at the ridge to just under 0.4 at the bottom edge; the divisor
      // stays positive because the ridge is at most 0.83 of the height.
      if (y > near) colour = mix(scene.near_hills, scene.far_hills, (y - near) / (height - near) * 0.4);
      put(image, x, y, colour);
    }
  }
  return image;
}

// A round badge with a ring, on a transparent square.
RgbaImage badge(std::uint32_t size, Colour ring, Colour inside, Colour mark) {
  RgbaImage image = blank(size, size);
  // The middle falls between pixels for an even size (31.5 for 64), which keeps the badge
  // symmetrical.
  const double centre = (size - 1) / 2.0;
  for (std::uint32_t y = 0; y < size; ++y) {
    for (std::uint32_t x = 0; x < size; ++x) {
      const double distance = std::hypot(x - centre, y - centre) / (size / 2.0);
      if (distance > 1.0) continue;
      Colour colour = distance > 0.8 ? ring : inside;
      // A four-pointed star in the middle.
      const double dx = std::abs(x - centre) / (size / 2.0), dy = std::abs(y - centre) / (size / 2.0);
      // The square roots pull the edges inwards: along an axis the star reaches 0.75 squared,
      // about 0.56 of the radius, but on the diagonal only about 0.14 each way. It therefore stays
      // inside the ring, which begins at 0.8.
      if (std::sqrt(dx) + std::sqrt(dy) < 0.75) colour = mark;
      put(image, x, y, colour);
    }
  }
  return image;
}

// Throws instead of returning the error, so the answer builders can use it inside expressions.
// Callers must run under the try block in start().
std::string png_of(const RgbaImage& image) {
  Result<std::string> png = encode_png(image);
  if (!png) throw std::runtime_error("cannot encode a picture: " + png.error().text());
  return std::move(*png);
}

Answer json_reply(const json& body, int status = 200) { return json_answer(body.dump(), status); }

Answer png_answer(std::string png) {
  return Answer{.headers = {{"Content-Type", "image/png"}}, .body = std::move(png)};
}

// The form-encoded pairs of a query or a request body.
std::optional<Url> form_of(std::string_view encoded) {
  // The pairs are attached to a made-up address so that the URL parser splits and reads them;
  // nothing is ever requested from that host.
  auto url = Url::parse("https://form.invalid/?" + std::string(encoded));
  if (!url) return std::nullopt;
  return std::move(*url);
}

// A form that did not parse, a missing name and an empty value all come back as "", so callers
// cannot tell them apart and refuse empty text where a value is required.
std::string param(const std::optional<Url>& form, std::string_view name) {
  if (!form) return {};
  return query_param(*form, name).value_or("");
}

// ---- News. ----

struct Article {
  // Becomes part of the picture's path and of the article link, so it must be unique and fit for a
  // URL.
  const char* id;
  const char* title;
  const char* text;
  const char* date;
  const char* edition;  // "Java" or "Bedrock"
  Scene scene;
};

const Article kArticles[] = {
    {"lantern-valley", "Lantern Nights in the Quiet Valley",
     "A walk through a valley of lantern-lit cottages, built block by block by a small server's players.", "2025-03-14",
     "Java", {{23, 32, 74}, {236, 140, 92}, {255, 214, 120}, {58, 74, 110}, {36, 48, 70}, 0.7}},
    {"first-night", "A Calm First Night: Ten Small Habits",
     "Shelter before dark, a bed, a torch or two: habits that make the first night of a new world a quiet one.",
     "2025-03-06", "Java", {{110, 182, 240}, {214, 236, 250}, {255, 246, 190}, {96, 160, 88}, {62, 120, 60}, 0.25}},
    {"winter-trails", "Snow Trails and Cabins: Builds of the Month",
     "Frozen rivers, pine forests and warm cabins: this month's favourite builds from the community.", "2025-02-21",
     "Java", {{150, 170, 205}, {236, 240, 248}, {250, 250, 240}, {200, 210, 228}, {170, 184, 210}, 0.45}},
    {"pocket-picks", "Pocket Picks for Long Journeys",
     "Worlds and skins to take along on a tablet or a phone.", "2025-02-10", "Bedrock",
     {{70, 40, 110}, {240, 120, 160}, {255, 200, 120}, {90, 60, 120}, {60, 40, 90}, 0.5}},
};

void serve_news(FakeHttpsServer& server) {
  json entries = json::array();
  for (const Article& article : kArticles) {
    // The same string is the route on the news host and the address in the feed. It has no host
    // name, so the reader of the feed has to supply one.
    const std::string picture = fmt::format("/v2/images/zenvar-{}.png", article.id);
    // Braces around name and value pairs become a JSON object, while the two plain strings of
    // newsType become an array.
    entries.push_back({
        {"id", article.id},
        {"title", article.title},
        {"tag", "News"},
        {"category", fmt::format("Minecraft: {} Edition", article.edition)},
        {"date", article.date},
        {"text", article.text},
        {"readMoreLink", fmt::format("https://www.minecraft.net/en-us/article/{}", article.id)},
        {"newsType", {"News", article.edition}},
        {"playPageImage", {{"title", article.title}, {"url", picture}}},
    });
    server.on(kNewsHost, picture, png_answer(png_of(landscape(960, 540, article.scene))));
  }
  // Registered after the loop because the body is a finished text: entries added later would not
  // show in it.
  server.on(kNewsHost, "/v2/news.json", json_reply(json{{"version", 1}, {"entries", entries}}));
}

// ---- Game servers. ----

struct LiveServer {
  std::string_view id;
  const char* motd;
  const char* version;
  int online, max;
  Colour ring, inside, mark;
};

// The players, versions and pictures are the mirror's own: the real servers are never asked.
const LiveServer kLiveServers[] = {
    {"hypixel", "Answered by the offline mirror (game server 1)", "Paper 1.21.4", 37, 200, {30, 40, 90}, {60, 90, 180},
     {255, 220, 90}},
    {"cubecraft", "Answered by the offline mirror (game server 2)", "Purpur 1.21.1", 112, 500, {90, 40, 20},
     {170, 90, 40}, {250, 240, 220}},
    {"wynncraft", "Answered by the offline mirror (game server 3)", "Paper 1.21.4", 8, 60, {20, 70, 50},
     {60, 150, 100}, {240, 250, 200}},
    {"manacube", "Answered by the offline mirror (game server 4)", "Velocity 1.8–1.21", 64, 300, {40, 50, 70},
     {90, 120, 160}, {200, 230, 255}},
};

// The listed name comes first in the description and the motd follows it in gold. The badge is
// drawn at 64 by 64, the size the game expects of a server icon, and is embedded as a data URL.
json status_of(const LiveServer& server, const std::string& name) {
  return {{"version", {{"name", server.version}, {"protocol", 769}}},
          {"players", {{"max", server.max}, {"online", server.online}}},
          {"description", {{"text", name + " — "}, {"extra", {{{"text", server.motd}, {"color", "gold"}}}}}},
          {"favicon", "data:image/png;base64," + base64_encode(png_of(badge(64, server.ring, server.inside, server.mark)))}};
}

// ---- Music service. ----

struct Track {
  const char* id;
  const char* title;
  std::vector<const char*> artists;
  const char* album;
  std::uint64_t duration_ms;
  Colour ring, inside, mark;
};

// The order here is the queue's order: playback begins with the first entry, and skip() moves by
// position.
const Track kTracks[] = {
    {"zenvar-kuzey-ruzgari", "Kuzey Rüzgârı", {"Deniz Kıyısı Dörtlüsü"}, "Sahil Kayıtları", 184'000, {20, 60, 90},
     {40, 130, 170}, {230, 245, 250}},
    {"zenvar-lantern-steps", "Lantern Steps", {"The Quiet Valley Band"}, "Night Builds", 213'000, {60, 30, 20},
     {200, 120, 60}, {255, 230, 160}},
    {"zenvar-bakir-saat", "Bakır Saat", {"Ayna Kolektif", "Lale Ses"}, "Atölye", 197'000, {70, 40, 30},
     {180, 100, 60}, {250, 210, 170}},
};

constexpr const char* kDeviceId = "zenvar-ayna-hoparlor";
constexpr const char* kDeviceName = "Ayna Hoparlör";

// These characters mean the same in a URL without escaping, which lets authorize() append the
// state as it came. Empty text passes, so a request without a state is accepted and gets an empty
// one back.
bool is_unreserved_text(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
  });
}

// The PKCE challenge of a verifier: the SHA-256 digest, base64url without padding.
std::string challenge_of(std::string_view verifier) {
  // The encoding must run over the digest's raw bytes, not its hexadecimal text, so each pair of
  // digits is turned back into a byte first: "ab" becomes 171. The 64 digits give 32 bytes, and
  // those give 43 characters.
  const std::string hex = hex_digest(DigestAlgorithm::Sha256, verifier);
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return base64url_encode_unpadded(bytes);
}

// The status is sent twice, as the HTTP status and inside the error object. token_error() has
// another shape, with plain strings at the top level.
Answer api_error(int status, std::string_view message) {
  return json_reply({{"error", {{"status", status}, {"message", message}}}}, status);
}

Answer token_error(std::string_view error, std::string_view description) {
  return json_reply({{"error", error}, {"error_description", description}}, 400);
}

// The listener's account and player, shared by the routes (which run on the server's threads).
class MusicAccount {
 public:
  // Answers with the redirect at once, with no page in between. The challenge and redirect address
  // are kept under the new code for token() to compare.
  Answer authorize(const RecordedRequest& request) {
    const auto query = form_of(request.query);
    const std::string redirect = param(query, "redirect_uri");
    const std::string state = param(query, "state");
    if (param(query, "client_id").empty() || param(query, "response_type") != "code" ||
        param(query, "code_challenge_method") != "S256" || param(query, "code_challenge").empty() ||
        !redirect.starts_with("http://127.0.0.1:") || !is_unreserved_text(state)) {
      return Answer{.status = 400, .body = "INVALID_CLIENT: Invalid authorisation request"};
    }
    std::lock_guard lock(mutex_);
    // One counter numbers codes and both kinds of token, so no number repeats: a first sign-in
    // yields mirror-code-1, mirror-refresh-2 and mirror-access-3.
    const std::string code = fmt::format("mirror-code-{}", ++issued_);
    codes_[code] = {param(query, "code_challenge"), redirect};
    // The "?" is added unconditionally, so the redirect address must not carry a query of its own.
    return redirect_to(302, redirect + "?code=" + code + "&state=" + state);
  }

  // Trades a code from authorize() or an earlier refresh token for an access token that api()
  // accepts. The lock covers the lookup and the issue together, so two requests cannot both spend
  // one code.
  Answer token(const RecordedRequest& request) {
    if (request.method != "POST") return Answer{.status = 405};
    const auto form = form_of(request.body);
    const std::string grant = param(form, "grant_type");
    std::lock_guard lock(mutex_);
    if (grant == "authorization_code") {
      const auto pending = codes_.find(param(form, "code"));
      if (pending == codes_.end()) return token_error("invalid_grant", "Invalid authorization code");
      // This has to be a copy, because the next statement destroys the entry it comes from.
      const auto [challenge, redirect] = pending->second;
      // Erased before the checks, so a code is good for one attempt: a wrong redirect address or
      // verifier uses it up as well.
      codes_.erase(pending);
      if (param(form, "redirect_uri") != redirect) return token_error("invalid_grant", "Invalid redirect URI");
      if (challenge_of(param(form, "code_verifier")) != challenge) {
        return token_error("invalid_grant", "code_verifier was incorrect");
      }
      const std::string refresh = fmt::format("mirror-refresh-{}", ++issued_);
      refresh_tokens_.insert(refresh);
      return json_reply({{"access_token", new_access_token()},
                          {"token_type", "Bearer"},
                          {"expires_in", 3600},
                          {"refresh_token", refresh},
                          {"scope", param(form, "scope")}});
    }
    if (grant == "refresh_token") {
      if (!refresh_tokens_.contains(param(form, "refresh_token"))) {
        return token_error("invalid_grant", "Refresh token revoked");
      }
      // No new refresh token is sent, and the one presented stays in force for further use.
      return json_reply({{"access_token", new_access_token()}, {"token_type", "Bearer"}, {"expires_in", 3600}});
    }
    return token_error("unsupported_grant_type", "grant_type must be authorization_code or refresh_token");
  }

  // A Web API route: the bearer token checked, the method checked, then `act` under the lock.
  template <class Act>
  Answer api(const RecordedRequest& request, std::string_view method, Act act) {
    // Held until act returns, so the player methods run without locking themselves. The mutex is
    // not recursive: an act that called api(), authorize() or token() would deadlock.
    std::lock_guard lock(mutex_);
    const std::string authorization = request.header("Authorization").value_or("");
    // The prefix is seven characters long, and the rest must match an issued token exactly. This
    // comes before the method check, so a bad token gives 401 even when the method is wrong too.
    if (!authorization.starts_with("Bearer ") || !access_tokens_.contains(authorization.substr(7))) {
      return api_error(401, "Invalid access token");
    }
    if (request.method != method) return api_error(405, "Method not allowed");
    // Parameters are taken from the query alone; a request body is ignored.
    return act(form_of(request.query));
  }

  Answer profile() const {
    return json_reply({{"display_name", kMirrorListenerName}, {"id", "ayna-dinleyici"}, {"product", "premium"}});
  }

  // Builds the whole player state afresh for each request. Position and playing flag both derive
  // from playing_since_, so they agree within one answer.
  Answer player() const {
    const Track& track = kTracks[index_];
    json artists = json::array();
    for (const char* artist : track.artists) artists.push_back({{"name", artist}});
    return json_reply({
        {"device", device()},
        {"shuffle_state", shuffle_},
        {"repeat_state", "off"},
        {"progress_ms", progress_ms()},
        {"is_playing", playing_since_.has_value()},
        {"currently_playing_type", "track"},
        {"item",
         {{"id", track.id},
          {"name", track.title},
          {"duration_ms", track.duration_ms},
          {"artists", artists},
          {"album",
           {{"name", track.album},
            {"images", {{{"url", fmt::format("https://{}/image/{}", kCoverHost, track.id)}, {"width", 300}, {"height", 300}}}}}},
          {"external_urls", {{"spotify", fmt::format("https://open.spotify.com/track/{}", track.id)}}}}},
    });
  }

  Answer devices() const { return json_reply({{"devices", {device()}}}); }

  Answer play(bool playing) {
    // Must be read before playing_since_ is cleared, or the time played since then would be lost.
    // Pausing five seconds after the start stores 42'000 + 5'000 = 47'000; playing again counts on
    // from there.
    const std::uint64_t at = progress_ms();
    progress_ms_ = at;
    playing_since_.reset();
    if (playing) playing_since_ = SteadyClock::now();
    return Answer{.status = 204};
  }

  Answer skip(int step) {
    // Signed, because a step back makes the sum negative.
    const int count = static_cast<int>(std::size(kTracks));
    // Shuffle skips one track further, so that it is seen to change the order.
    const int by = shuffle_ && step > 0 ? step + 1 : step;
    // The remainder of a negative number is negative in C++, so the count is added and the
    // remainder taken again. From index 0 a step back gives -1, then 2; from index 2 a shuffled
    // step forward gives 4, then 1.
    index_ = static_cast<std::size_t>(((static_cast<int>(index_) + by) % count + count) % count);
    progress_ms_ = 0;
    // Restarts the clock for the new track, while a paused player stays paused.
    if (playing_since_) playing_since_ = SteadyClock::now();
    return Answer{.status = 204};
  }

  Answer seek(const std::string& position) {
    const auto value = number(position);
    if (!value) return api_error(400, "Invalid position");
    // A position past the end lands on the end of the track and does not move to the next one.
    progress_ms_ = std::min<std::uint64_t>(*value, kTracks[index_].duration_ms);
    if (playing_since_) playing_since_ = SteadyClock::now();
    return Answer{.status = 204};
  }

  Answer volume(const std::string& percent) {
    const auto value = number(percent);
    // Both 0 and 100 are accepted. A sign or a fraction has already failed in number().
    if (!value || *value > 100) return api_error(400, "Invalid volume");
    volume_ = static_cast<int>(*value);
    return Answer{.status = 204};
  }

  Answer set_shuffle(const std::string& state) {
    if (state != "true" && state != "false") return api_error(400, "Invalid state");
    shuffle_ = state == "true";
    return Answer{.status = 204};
  }

 private:
  // Digits only, so the signs and leading spaces that stoull would take are refused. Twelve digits
  // fit easily in 64 bits, so the conversion cannot throw.
  static std::optional<std::uint64_t> number(const std::string& text) {
    if (text.empty() || text.size() > 12 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    return std::stoull(text);
  }

  // The caller must hold the lock. Tokens are only ever added to the set, so one keeps working
  // past the expires_in told to the client.
  std::string new_access_token() {
    std::string token = fmt::format("mirror-access-{}", ++issued_);
    access_tokens_.insert(token);
    return token;
  }

  json device() const {
    return {{"id", kDeviceId}, {"is_active", true}, {"name", kDeviceName}, {"type", "Computer"}, {"volume_percent", volume_}};
  }

  // The stored position plus the time since playing_since_, held at the track's length. After 150
  // seconds from 42'000 the sum of 192'000 is cut to 184'000 on the first track, which stays
  // there, still marked as playing, until a request changes it.
  std::uint64_t progress_ms() const {
    std::uint64_t at = progress_ms_;
    if (playing_since_) {
      at += static_cast<std::uint64_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - *playing_since_).count());
    }
    return std::min(at, kTracks[index_].duration_ms);
  }

  // Guards every field below. authorize(), token() and api() take it; the other methods expect it
  // to be held.
  mutable std::mutex mutex_;
  std::uint64_t issued_ = 0;
  std::map<std::string, std::pair<std::string, std::string>> codes_;  // code: challenge, redirect
  std::set<std::string> access_tokens_;
  std::set<std::string> refresh_tokens_;
  std::size_t index_ = 0;
  // The position at the moment in playing_since_, or the resting position while that is empty.
  // Whoever changes one must bring the other up to date.
  std::uint64_t progress_ms_ = 42'000;
  std::optional<SteadyClock::time_point> playing_since_ = SteadyClock::now();
  bool shuffle_ = false;
  int volume_ = 60;
};

// Each route holds its own reference to the account, which therefore lives as long as the server
// keeps the routes.
void serve_music(FakeHttpsServer& server, const std::shared_ptr<MusicAccount>& account) {
  server.on(kAccountsHost, "/authorize", [account](const RecordedRequest& r) { return account->authorize(r); });
  server.on(kAccountsHost, "/api/token", [account](const RecordedRequest& r) { return account->token(r); });
  const auto route = [&](std::string_view path, std::string_view method, auto act) {
    // The handler outlives this function, so it captures everything by value, the method as its
    // own string. The inner lambda may use references because api() calls it before returning.
    server.on(kApiHost, path, [account, method = std::string(method), act](const RecordedRequest& r) {
      return account->api(r, method, [&](const std::optional<Url>& query) { return act(*account, query); });
    });
  };
  using Query = const std::optional<Url>&;
  route("/v1/me", "GET", [](MusicAccount& a, Query) { return a.profile(); });
  route("/v1/me/player", "GET", [](MusicAccount& a, Query) { return a.player(); });
  route("/v1/me/player/devices", "GET", [](MusicAccount& a, Query) { return a.devices(); });
  route("/v1/me/player/play", "PUT", [](MusicAccount& a, Query) { return a.play(true); });
  route("/v1/me/player/pause", "PUT", [](MusicAccount& a, Query) { return a.play(false); });
  route("/v1/me/player/next", "POST", [](MusicAccount& a, Query) { return a.skip(1); });
  route("/v1/me/player/previous", "POST", [](MusicAccount& a, Query) { return a.skip(-1); });
  route("/v1/me/player/seek", "PUT", [](MusicAccount& a, Query q) { return a.seek(param(q, "position_ms")); });
  route("/v1/me/player/volume", "PUT", [](MusicAccount& a, Query q) { return a.volume(param(q, "volume_percent")); });
  route("/v1/me/player/shuffle", "PUT", [](MusicAccount& a, Query q) { return a.set_shuffle(param(q, "state")); });
  // The paths match the image addresses in player(), and 300 matches the width and height given
  // there.
  for (const Track& track : kTracks) {
    server.on(kCoverHost, fmt::format("/image/{}", track.id),
              png_answer(png_of(badge(300, track.ring, track.inside, track.mark))));
  }
}

}  // namespace

// The music account lives in the routes that share it.
struct CommunityServices::State {
  // Members are destroyed in reverse order, so the name server stops before the game servers its
  // records point to.
  std::vector<std::unique_ptr<FakeGameServer>> game_servers;
  std::unique_ptr<LoopbackDns> dns;
};

Result<CommunityServices> CommunityServices::start(FakeHttpsServer& server) {
  auto state = std::make_unique<State>();
  try {
    serve_news(server);
    serve_music(server, std::make_shared<MusicAccount>());
    const Result<std::vector<Server>> builtin = load_server_list(builtin_server_list());
    if (!builtin) return fail("fake services: the built-in server list does not read", builtin.error());
    // The pointer leads into the loaded list and is valid only while that list lives; null means
    // the list has no such id.
    const auto address_of = [&](std::string_view id) -> const Server* {
      const auto found = std::ranges::find(*builtin, id, &Server::id);
      return found == builtin->end() ? nullptr : &*found;
    };
    std::vector<SrvEntry> records;
    for (const LiveServer& live : kLiveServers) {
      const Server* listed = address_of(live.id);
      if (listed == nullptr) continue;
      // The status answer is encoded in advance, so every ping of this server gets the same
      // packet.
      auto game = std::make_unique<FakeGameServer>(
          GameServerScript{.answer = status_answer_packet(status_of(live, listed->name).dump())});
      // The port is known only once the server exists, and it has to be read before the pointer is
      // moved away.
      records.push_back({"_minecraft._tcp." + listed->address, "127.0.0.1", game->port(), 0});
      state->game_servers.push_back(std::move(game));
    }
    if (const Server* offline = address_of(kMirrorOfflineServer)) {
      records.push_back({"_minecraft._tcp." + offline->address, "127.0.0.1", free_tcp_port(), 0});
    }
    state->dns = LoopbackDns::start(records);
    // srv_nameserver() then returns an empty string, while the news and music routes go on
    // working.
    if (!state->dns) state->game_servers.clear();  // without dnsmasq no address leads to them
  } catch (const std::exception& problem) {
    return fail("fake services: " + std::string(problem.what()));
  }
  return CommunityServices(std::move(state));
}

CommunityServices::CommunityServices(std::unique_ptr<State> state) : state_(std::move(state)) {}
// The move operations and the destructor are defaulted here because State is complete only in this
// file; the header just declares it.
CommunityServices::CommunityServices(CommunityServices&&) noexcept = default;
CommunityServices& CommunityServices::operator=(CommunityServices&&) noexcept = default;
CommunityServices::~CommunityServices() = default;

// A moved-from object has no state left, so this must not be called on one.
std::string CommunityServices::srv_nameserver() const {
  if (!state_->dns) return {};
  return fmt::format("127.0.0.1:{}", state_->dns->port());
}

}  // namespace zenvar::testing

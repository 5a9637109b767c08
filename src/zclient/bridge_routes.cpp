/*
 * Maps a method and path to a handler and holds the handlers for news, pictures, Iris and music. A
 * handler checks the body fields it needs, calls one of the services in the context and returns
 * either JSON or the service's error, which the server turns into the HTTP answer. Handlers run on
 * worker threads and may overlap, so the cached now-playing answer, the one piece of shared state
 * changed here, is touched only under its lock. A music control command clears that cache, and the
 * next now-playing request fills it again.
 */
#include "zclient/bridge_routes.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/base64.h"
#include "records/json/document.h"
#include "zclient/bridge_accounts.h"
#include "zclient/edition_choice.h"
#include "zclient/game_picture.h"

namespace zenvar {
namespace {

struct BridgeRoute {
  std::string_view method;
  std::string_view path;
  BridgeHandler handler;
};

// The count in the type has to follow the list: an extra entry does not compile, and a missing one
// leaves an empty route with a null handler.
constexpr std::array<BridgeRoute, 14> kRoutes{{
    {"GET", "/v1/ping", bridge_ping},
    {"GET", "/v1/news", bridge_news},
    {"GET", "/v1/accounts", bridge_accounts},
    {"GET", "/v1/spotify/now", bridge_now_playing},
    {"GET", "/v1/spotify/status", bridge_music_status},
    {"GET", "/v1/accounts/microsoft/status", bridge_microsoft_status},
    {"POST", "/v1/image", bridge_image},
    {"POST", "/v1/iris/install", bridge_iris_install},
    {"POST", "/v1/spotify/login", bridge_music_login},
    {"POST", "/v1/accounts/local", bridge_add_local_account},
    {"POST", "/v1/accounts/select", bridge_select_account},
    {"POST", "/v1/spotify/control", bridge_music_control},
    {"POST", "/v1/accounts/microsoft/start", bridge_microsoft_start},
    {"POST", "/v1/accounts/microsoft/cancel", bridge_microsoft_cancel},
}};

constexpr std::uint64_t kDefaultPictureSize = 64;
constexpr std::uint64_t kSmallestPictureSize = 32;
constexpr std::uint64_t kLargestPictureSize = 1024;
// The music service's answer is reused for this long, however often the game asks.
constexpr std::chrono::milliseconds kNowPlayingFreshFor{1500};

std::uint64_t picture_size(const nlohmann::json& body) {
  if (!body.is_object()) return kDefaultPictureSize;
  const auto size = body.find("size");
  if (size == body.end() || !size->is_number_integer()) return kDefaultPictureSize;
  // Negative numbers are caught before the unsigned read below, where -1 would become a huge value
  // and be clamped to 1,024 instead of giving the default.
  if (!size->is_number_unsigned() && size->get<std::int64_t>() < 0) return kDefaultPictureSize;
  // Out-of-range sizes are moved to the nearest limit, not refused: 0 gives 32, 100 stays 100 and
  // 5000 gives 1,024. A fraction such as 100.0 is not an integer and has already taken the default
  // of 64.
  return std::clamp(size->get<std::uint64_t>(), kSmallestPictureSize, kLargestPictureSize);
}

std::optional<std::int64_t> control_value(const nlohmann::json& body) {
  if (!body.is_object()) return std::nullopt;
  const auto value = body.find("value");
  if (value == body.end()) return std::nullopt;
  if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<std::int64_t>();
  // Beyond 9223372036854775807 the cast would turn the number negative, so a larger one counts as
  // no value. The command is still sent then, just without a value, as it is for text or a
  // fraction.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max()) {
    return static_cast<std::int64_t>(value->get<std::uint64_t>());
  }
  return std::nullopt;
}

}  // namespace

BridgeHandler find_bridge_route(std::string_view method, std::string_view path) {
  const auto* route = std::ranges::find_if(
      kRoutes, [&](const BridgeRoute& candidate) { return candidate.method == method && candidate.path == path; });
  // Both texts are compared whole and the path still carries its query string, so /v1/news?x=1
  // finds no route. The caller must check for null before calling the result.
  return route == kRoutes.end() ? nullptr : route->handler;
}

Result<std::string> bridge_json_field(const nlohmann::json& body, std::string_view key) {
  if (body.is_object()) {
    const auto value = body.find(key);
    // A value of another type is treated like a missing one, so a number under the key gives the
    // same error; an empty string is accepted.
    if (value != body.end() && value->is_string()) return value->get<std::string>();
  }
  return fail(fmt::format("{} alanı eksik.", key));
}

Result<StateReply> bridge_core_request(BridgeContext& context, BridgeCommand command) {
  BridgeCoreReply reply = context.services.core(std::move(command));
  if (!reply) return fail(std::move(reply.error()));
  return std::move(*reply);
}

nlohmann::json bridge_ok_answer() { return nlohmann::json{{"ok", true}}; }

Result<nlohmann::json> bridge_ping(BridgeContext&, const nlohmann::json&) { return bridge_ok_answer(); }

Result<nlohmann::json> bridge_news(BridgeContext& context, const nlohmann::json&) {
  auto reply = bridge_core_request(context, bridge_command::GetNews{});
  if (!reply) return std::unexpected(reply.error());
  nlohmann::json articles = nlohmann::json::array();
  // Until the core has news the answer is an empty list rather than an error, so the game can
  // simply ask again later.
  if (reply->news) {
    for (const NewsArticle& article : *reply->news) articles.push_back(json::to_generic(write_json(article)));
  }
  return nlohmann::json{{"articles", std::move(articles)}};
}

Result<nlohmann::json> bridge_image(BridgeContext& context, const nlohmann::json& body) {
  const std::uint64_t size = picture_size(body);
  auto url = bridge_json_field(body, "url");
  if (!url) return std::unexpected(url.error());
  auto picture = context.services.fetch_picture(*url);
  if (!picture) return std::unexpected(picture.error());
  // The narrowing is lossless, as the size was clamped to at most 1,024 above.
  auto png = picture_for_game(*picture, static_cast<std::uint32_t>(size));
  if (!png) return std::unexpected(png.error());
  return nlohmann::json{{"png", base64_encode(*png)}};
}

Result<nlohmann::json> bridge_iris_install(BridgeContext& context, const nlohmann::json&) {
  // The request body plays no part: the Minecraft version comes from the edition selected for this
  // data folder.
  const ZClientEdition edition = zclient_selected_version(context.data_dir);
  if (Status installed = context.services.install_iris(context.data_dir, edition.minecraft); !installed) {
    return std::unexpected(installed.error());
  }
  return bridge_ok_answer();
}

Result<nlohmann::json> bridge_music_login(BridgeContext& context, const nlohmann::json&) {
  if (Status signed_in = context.services.music.authorize(); !signed_in) return std::unexpected(signed_in.error());
  return bridge_ok_answer();
}

Result<nlohmann::json> bridge_music_control(BridgeContext& context, const nlohmann::json& body) {
  auto action = bridge_json_field(body, "action");
  if (!action) return std::unexpected(action.error());
  if (Status done = context.services.music.control(*action, control_value(body)); !done) {
    return std::unexpected(done.error());
  }
  // Taken only after the command succeeded. If a fetch is under way, this waits for it and then
  // drops its answer, which may describe the state before the command.
  const std::scoped_lock guard(context.now_playing_lock);
  context.now_playing.reset();
  return bridge_ok_answer();
}

Result<nlohmann::json> bridge_music_status(BridgeContext& context, const nlohmann::json&) {
  return context.services.music.status();
}

Result<nlohmann::json> bridge_now_playing(BridgeContext& context, const nlohmann::json&) {
  // Held during the fetch, so simultaneous requests share one answer of the music service.
  const std::scoped_lock guard(context.now_playing_lock);
  // An answer fetched at 0 ms is reused at 1,499 ms and fetched anew at 1,500 ms. A cached null,
  // meaning nothing plays, is reused in the same way.
  if (context.now_playing && context.services.now() - context.now_playing->fetched < kNowPlayingFreshFor) {
    return context.now_playing->value;
  }
  auto fetched = context.services.music.now_playing();
  // Failures are not stored, so the next request asks the music service again.
  if (!fetched) return std::unexpected(fetched.error());
  // The clock is read after the fetch, so a slow answer still stays fresh for its full time. The
  // cache takes a copy, because the value itself is moved out to the caller below.
  context.now_playing = NowPlayingCache{context.services.now(), *fetched};
  return std::move(*fetched);
}

}  // namespace zenvar

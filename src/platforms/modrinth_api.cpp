/*
 * Sends GET requests to Modrinth and turns the answers into JSON, with one process-wide cache and
 * one back-off instant in front of them. modrinth_get builds the full address, looks under the
 * mutex for a fresh answer and then for an active back-off, and goes to the network only when
 * neither ends the call. An answer that arrived with a head feeds record_rate_limit, and only a
 * 2xx answer that parses is stored. modrinth_get does not check identifiers, so callers run
 * check_modrinth_id before they build a path.
 */
#include "platforms/modrinth_api.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

#include "foundation/http_client.h"
#include "foundation/service_hosts.h"
#include "foundation/url.h"
#include "platforms/answer_cache.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

constexpr std::string_view kModrinthApiBase = "https://api.modrinth.com/v2/";
constexpr std::size_t kModrinthCacheCapacity = 64;
constexpr std::size_t kMaxIdBytes = 100;
constexpr double kDefaultWaitSeconds = 60;
constexpr double kMinWaitSeconds = 1;
constexpr double kMaxWaitSeconds = 3600;

constexpr std::string_view kBadId = "Modrinth kimliği geçersiz.";
constexpr std::string_view kBackingOff = "Modrinth istek sınırına ulaşıldı. Bir süre sonra tekrar deneyin.";
constexpr std::string_view kUnreachable = "Modrinth'e bağlanılamadı; internet bağlantınızı kontrol edin";
constexpr std::string_view kUnreadable = "Modrinth yanıtı okunamadı";
constexpr std::string_view kTooLarge = "Modrinth yanıt boyutu sınırı aşıldı.";
constexpr std::string_view kNotJson = "Modrinth yanıtı çözümlenemedi";

// The answers and the back-off, shared by every thread of the process; the mutex is never held
// across a request.
struct ModrinthCache {
  std::mutex mutex;
  AnswerCache answers{kModrinthCacheCapacity};
  // Not cleared once set: an instant that has passed no longer blocks, because modrinth_get
  // compares it with the current clock.
  std::optional<MonotonicInstant> blocked_until;
};

ModrinthCache& modrinth_cache() {
  static ModrinthCache cache;
  return cache;
}

// Without "/", "?", "%" or ".", an identifier stays one path segment and cannot reach into the
// query.
bool is_id_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool is_visible_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

// A decimal floating-point number written exactly as the whole text: an optional sign, digits
// with an optional fraction and exponent, or "inf", "infinity" and "nan" in any letter case.
std::optional<double> parse_decimal(std::string_view text) {
  // from_chars takes no leading "+", so one is dropped here; "+-5" keeps its sign and fails as a
  // whole.
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // Too large becomes infinite, too small (a negative exponent) zero.
    const std::size_t exponent = text.find_first_of("eE");
    // "1e-400" gives 0, which the caller raises to 1 second; "1e400" gives infinity, which the
    // caller replaces with the 60-second default.
    const bool tiny = exponent != std::string_view::npos && text.substr(exponent + 1).starts_with('-');
    return tiny ? 0.0 : HUGE_VAL;
  }
  // An empty text gets this far: nothing was read, so the end matches, and only the error code
  // tells it from a number.
  if (error != std::errc()) return std::nullopt;
  return value;
}

std::string status_message(int status) {
  std::string_view reason = http_reason_phrase(status);
  if (reason.empty()) reason = "<unknown status code>";
  return fmt::format("Modrinth isteği başarısız (HTTP {} {}). Lütfen daha sonra tekrar deneyin.", status, reason);
}

// A 429 starts a wait, and so does an answer of another status whose remaining count is exactly
// "0". A later such answer overwrites the instant, even with an earlier one.
void record_rate_limit(const HttpResponse& response) {
  const bool exhausted = response.header("x-ratelimit-remaining") == "0";
  if (response.status != 429 && !exhausted) return;
  const auto wait = modrinth_rate_limit_wait(response.header("retry-after"), response.header("x-ratelimit-reset"));
  ModrinthCache& cache = modrinth_cache();
  const MonotonicInstant now = platform_clock_now();
  std::lock_guard lock(cache.mutex);
  // The wait is in fractional seconds and the clock counts whole ticks, so the cast is explicit;
  // the clamp to 3,600 seconds keeps it from overflowing.
  cache.blocked_until = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait);
}

Result<HttpClient> modrinth_api_client() {
  HttpClientConfig config;
  config.user_agent = fmt::format("{} ({})", kUserAgent, kContactAddress);
  config.connect_timeout = std::chrono::seconds(15);
  config.total_timeout = std::chrono::seconds(45);
  config.follow_redirects = false;
  return HttpClient::create(std::move(config));
}

}  // namespace

Result<nlohmann::json> modrinth_get(std::string_view path, const QueryPairs& query) {
  auto base = Url::parse(std::string(kModrinthApiBase) + std::string(path));
  if (!base) return std::unexpected(base.error());
  auto url = base->with_query_pairs(query);
  if (!url) return std::unexpected(url.error());

  ModrinthCache& cache = modrinth_cache();
  {
    // The lock ends with this block, before the request. Two threads that miss on the same address
    // at the same time therefore both send it.
    const MonotonicInstant now = platform_clock_now();
    std::lock_guard lock(cache.mutex);
    if (auto answer = cache.answers.fresh(url->text(), now)) return std::move(*answer);
    if (cache.blocked_until && now < *cache.blocked_until) return fail(std::string(kBackingOff));
  }

  auto client = modrinth_api_client();
  if (!client) return std::unexpected(client.error());
  auto answer = read_capped_answer(*client, HttpRequest{.url = *url}, kMaxModrinthAnswerBytes);
  if (!answer) {
    // A failure without a head is reported as no connection. With a head, the status outranks the
    // read error: a 503 whose body breaks off gives the HTTP 503 text, a broken 200 gives
    // kUnreadable.
    if (!answer.error().head) return fail(std::string(kUnreachable), answer.error().error);
    record_rate_limit(*answer.error().head);
    if (answer.error().head->status < 200 || answer.error().head->status > 299) {
      return fail(status_message(answer.error().head->status));
    }
    return fail(std::string(kUnreadable), answer.error().error);
  }
  // Runs before the status test, since a refused answer and a successful one can both ask for a
  // wait.
  record_rate_limit(answer->response);
  if (answer->response.status < 200 || answer->response.status > 299) return fail(status_message(answer->response.status));
  if (answer->body.size() > kMaxModrinthAnswerBytes) return fail(std::string(kTooLarge));
  auto parsed = json::parse_value(answer->body);
  if (!parsed) return fail(std::string(kNotJson), parsed.error());

  {
    // The clock is read again because the request may have taken up to 45 seconds; the earlier
    // instant would make the answer look older than it is.
    const MonotonicInstant now = platform_clock_now();
    std::lock_guard lock(cache.mutex);
    cache.answers.remove_stale(now);
    cache.answers.store(url->text(), *parsed, now);
  }
  return std::move(*parsed);
}

Status check_modrinth_id(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdBytes || !std::ranges::all_of(id, is_id_byte)) return fail(std::string(kBadId));
  return {};
}

bool version_supports(const ModrinthVersion& version, std::string_view game_version,
                      std::span<const std::string> loaders) {
  const bool game = std::ranges::find(version.game_versions, game_version) != version.game_versions.end();
  return game && std::ranges::any_of(version.loaders, [&](const std::string& loader) {
           return std::ranges::find(loaders, loader) != loaders.end();
         });
}

std::chrono::duration<double> modrinth_rate_limit_wait(const std::optional<std::string>& retry_after,
                                                       const std::optional<std::string>& ratelimit_reset) {
  // Presence alone decides: a "retry-after" that cannot be read gives 60 seconds, and
  // "x-ratelimit-reset" is not tried after it.
  const std::optional<std::string>& value = retry_after ? retry_after : ratelimit_reset;
  double seconds = kDefaultWaitSeconds;
  if (value && is_visible_ascii(*value)) {
    if (const auto parsed = parse_decimal(*value); parsed && std::isfinite(*parsed)) seconds = *parsed;
  }
  // "1.5" stays 1.5, "-5" becomes 1 and "7200" becomes 3600. NaN cannot get here, because isfinite
  // turned it down above.
  return std::chrono::duration<double>(std::clamp(seconds, kMinWaitSeconds, kMaxWaitSeconds));
}

}  // namespace zenvar

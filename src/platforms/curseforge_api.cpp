/*
 * Sends GET requests to CurseForge's API and keeps successful JSON answers in one cache shared by
 * the whole process. A cached read looks for a fresh answer first; only on a miss does it resolve
 * the key, make the uncached request and store what came back. The mutex guards the lookup and the
 * store but is not held across key resolution or the network, so two threads that miss on the same
 * entry both send the request. Code that changes the stored key has to clear the cache itself.
 */
#include "platforms/curseforge_api.h"

#include <mutex>
#include <string>

#include "foundation/http_client.h"
#include "foundation/url.h"
#include "platforms/answer_cache.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

constexpr std::string_view kCurseForgeApiBase = "https://api.curseforge.com/v1/";
constexpr std::string_view kCurseForgeApiHost = "api.curseforge.com";
constexpr std::size_t kCurseForgeCacheCapacity = 128;

struct CurseForgeCache {
  std::mutex mutex;
  AnswerCache answers{kCurseForgeCacheCapacity};
};

CurseForgeCache& curseforge_cache() {
  static CurseForgeCache cache;
  return cache;
}

Result<HttpClient> curseforge_api_client() {
  HttpClientConfig config;
  config.connect_timeout = std::chrono::seconds(15);
  config.total_timeout = std::chrono::seconds(30);
  // The key travels as a request header, so it goes only to the address whose host was checked,
  // not on to a redirect's target.
  config.follow_redirects = false;
  return HttpClient::create(std::move(config));
}

Status check_status(const HttpResponse& response) {
  switch (response.status) {
    case 401:
    case 403: return fail("CurseForge API anahtarı geçersiz veya yetkisiz.");
    case 404: return fail("CurseForge içeriği bulunamadı.");
    case 429: return fail("CurseForge istek sınırına ulaşıldı. Biraz sonra tekrar deneyin.");
    default: break;
  }
  if (is_error_status(response.status)) return std::unexpected(http_status_error(response));
  return {};
}

}  // namespace

Result<nlohmann::json> curseforge_request(std::string_view key, std::string_view path, const QueryPairs& query) {
  auto base = Url::parse(kCurseForgeApiBase);
  if (!base) return std::unexpected(base.error());
  auto resolved = base->resolve(path);
  if (!resolved) return std::unexpected(resolved.error());
  // The host is compared after resolving, because a path that is itself a full address replaces
  // the base's host. This has to stay ahead of the request that carries the key.
  if (resolved->host() != kCurseForgeApiHost) return fail("CurseForge adresi reddedildi.");
  auto url = resolved->with_query_pairs(query);
  if (!url) return std::unexpected(url.error());

  auto client = curseforge_api_client();
  if (!client) return std::unexpected(client.error());
  const HttpRequest request{.url = *url, .headers = {{"x-api-key", std::string(key)}, {"Accept", "application/json"}}};
  auto answer = read_capped_answer(*client, request, kMaxCurseForgeAnswerBytes);
  // When a status had already arrived before the read failed, its message outranks the read error:
  // a broken 429 answer still reports the request limit.
  if (!answer) {
    if (!answer.error().head) return fail("CurseForge bağlantısı kurulamadı", answer.error().error);
    if (auto status = check_status(*answer.error().head); !status) return std::unexpected(status.error());
    return std::unexpected(answer.error().error);
  }
  if (auto status = check_status(answer->response); !status) return std::unexpected(status.error());
  // Exactly 8 MiB (8,388,608 bytes) still passes.
  if (answer->body.size() > kMaxCurseForgeAnswerBytes) return fail("CurseForge yanıtı çok büyük.");
  return json::parse_value(answer->body);
}

Result<nlohmann::json> curseforge_get(const CurseForgeKeys& keys, std::string_view path, const QueryPairs& query) {
  // The API key is not part of the cache key, so a hit is served whichever key fetched it.
  const std::string cache_key = std::string(path) + "?" + form_encode_pairs(query);
  CurseForgeCache& cache = curseforge_cache();
  {
    const MonotonicInstant now = platform_clock_now();
    std::lock_guard lock(cache.mutex);
    if (auto answer = cache.answers.fresh(cache_key, now)) return std::move(*answer);
  }
  auto key = resolve_curseforge_key(keys);
  if (!key) return std::unexpected(key.error());
  auto answer = curseforge_request(key->first, path, query);
  if (!answer) return answer;
  {
    // The clock is read again because the request may have taken up to 30 seconds; the answer's
    // age counts from its arrival.
    const MonotonicInstant now = platform_clock_now();
    std::lock_guard lock(cache.mutex);
    cache.answers.store(cache_key, *answer, now);
  }
  return answer;
}

void clear_curseforge_cache() {
  CurseForgeCache& cache = curseforge_cache();
  std::lock_guard lock(cache.mutex);
  cache.answers.clear();
}

}  // namespace zenvar

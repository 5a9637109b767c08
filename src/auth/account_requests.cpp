/*
 * Sets up the account services' HTTP clients and handles the JSON going out and coming back. Both
 * clients are built by client_with, so they differ only in their two time limits and their
 * redirect rule. Failures to build a client, parse a body or find a member come back as results
 * for the caller to pass on.
 */
#include "auth/account_requests.h"

#include <fmt/format.h>

#include "foundation/service_hosts.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

Result<HttpClient> client_with(std::chrono::seconds connect, std::chrono::seconds total, RedirectPolicy redirects) {
  HttpClientConfig config;
  config.connect_timeout = connect;
  config.total_timeout = total;
  config.redirect_policy = std::move(redirects);
  return HttpClient::create(std::move(config));
}

}  // namespace

Result<HttpClient> account_http_client() {
  return client_with(std::chrono::seconds(20), std::chrono::seconds(300), any_https_redirect_policy());
}

Result<HttpClient> skin_http_client(RedirectPolicy redirects) {
  return client_with(std::chrono::seconds(6), std::chrono::seconds(12), std::move(redirects));
}

Result<nlohmann::json> read_answer_json(std::string_view body) { return json::parse_value(body); }

Result<std::string> string_member(const nlohmann::json& answer, std::string_view key) {
  // Only the key goes into the failure text, never the value found. An answer of {"access_token":
  // 5} fails just like one without the key, because get would throw on a number.
  if (answer.is_object()) {
    const auto found = answer.find(key);
    if (found != answer.end() && found->is_string()) return found->get<std::string>();
  }
  return fail(fmt::format("Giriş yanıtında {} alanı eksik.", key));
}

// Strings in the body must be valid UTF-8, as dump throws on others.
Result<HttpBody> post_json(HttpClient& client, const Url& url, const nlohmann::ordered_json& body) {
  return client.receive(HttpRequest{.url = url,
                                    .method = "POST",
                                    .headers = {{"Content-Type", "application/json"}},
                                    .body = body.dump()},
                        kMaxAccountAnswerBytes);
}

}  // namespace zenvar

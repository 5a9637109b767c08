/*
 * Builds the launcher's HTTP clients through one shared helper, so they differ only in user agent
 * and redirect policy.
 */
#include "foundation/clients.h"

#include "foundation/service_hosts.h"

namespace zenvar {
namespace {

// The 20-second connect limit and the stall rule are set here, so a change to either reaches every
// client below.
Result<HttpClient> client(std::string user_agent, RedirectPolicy policy) {
  HttpClientConfig config;
  config.user_agent = std::move(user_agent);
  config.connect_timeout = std::chrono::seconds(20);
  config.stall = transfer_stall();
  config.redirect_policy = std::move(policy);
  return HttpClient::create(std::move(config));
}

}  // namespace

Result<HttpClient> download_http_client() {
  return client(std::string(kUserAgent), any_https_redirect_policy());
}

Result<HttpClient> game_files_http_client() { return download_http_client(); }

Result<HttpClient> loader_http_client() {
  return client(std::string(kUserAgent), loader_redirect_policy());
}

Result<HttpClient> game_http_client() {
  return client(std::string(kUserAgent), fabric_any_redirect_policy());
}

Result<HttpClient> fabric_http_client(std::vector<std::string> hosts) {
  return client(std::string(kUserAgent), fabric_redirect_policy(std::move(hosts)));
}

// The contact address follows the usual agent in parentheses, giving the form "agent (contact)".
Result<HttpClient> modrinth_client(bool cdn_only) {
  return client(std::string(kUserAgent) + " (" + std::string(kContactAddress) + ")",
                modrinth_redirect_policy(cdn_only));
}

}  // namespace zenvar

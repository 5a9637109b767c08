/*
 * Keeps optional transfer overrides for the whole process behind one mutex and applies them to
 * libcurl handles. The setters swap in new values, and route_transfer works on a copy taken under
 * the lock, so a change reaches only transfers routed after it.
 */
#include "foundation/http_test_hooks.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

#include "foundation/transfer_route.h"

namespace zenvar {
namespace {

std::mutex hooks_mutex;
std::optional<HttpTestHooks> current_hooks;
std::optional<StallBound> current_stall;

std::optional<HttpTestHooks> hooks_now() {
  std::lock_guard lock(hooks_mutex);
  return current_hooks;
}

}  // namespace

void route_transfer(CURL* easy, curl_lists::Slist& list) {
  const auto hooks = hooks_now();
  if (!hooks) return;
  // libcurl keeps the pointer to this list without copying it, so the list belongs to the caller
  // and must outlive the transfer. The CA path is copied by libcurl.
  list.reset();
  for (const std::string& entry : hooks->connect_to) curl_lists::append(list, entry);
  curl_easy_setopt(easy, CURLOPT_CONNECT_TO, list.get());
  if (!hooks->ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, hooks->ca_file.c_str());
}

StallBound transfer_stall() {
  std::lock_guard lock(hooks_mutex);
  return current_stall.value_or(kTransferStall);
}

void set_transfer_stall_for_tests(std::optional<StallBound> bound) {
  std::lock_guard lock(hooks_mutex);
  current_stall = bound;
}

void set_http_test_hooks(std::optional<HttpTestHooks> hooks) {
  std::lock_guard lock(hooks_mutex);
  current_hooks = std::move(hooks);
}

void load_http_test_hooks_from_environment() {
  const char* connect_to = std::getenv("ZENVARLAUNCHER_TEST_CONNECT_TO");
  const char* ca_file = std::getenv("ZENVARLAUNCHER_TEST_CA_FILE");
  // With neither variable set, hooks installed earlier stay as they are.
  if (connect_to == nullptr && ca_file == nullptr) return;
  HttpTestHooks hooks;
  std::string_view rest = connect_to != nullptr ? connect_to : "";
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // "a,,b" yields "a" and "b"; without a comma, substr takes the whole rest.
    const std::string_view entry = rest.substr(0, comma);
    if (!entry.empty()) hooks.connect_to.emplace_back(entry);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  if (ca_file != nullptr) hooks.ca_file = ca_file;
  set_http_test_hooks(std::move(hooks));
}

}  // namespace zenvar

/*
 * Sends SRV queries to one configured IPv4 name server and limits game hosts to loopback
 * addresses. The server is set directly or parsed from an environment variable, which goes through
 * the same setter; route_srv_query reads it under the same mutex and refuses the query while none
 * is set.
 */
#include "platform/srv_test_hooks.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/linux/srv_route.h"
#include "platform/srv_lookup.h"

namespace zenvar::platform {
namespace {

std::mutex nameserver_mutex;
std::optional<SrvTestNameserver> test_nameserver;

}  // namespace

bool route_srv_query(res_state state) {
  std::lock_guard lock(nameserver_mutex);
  // Without a name server of the test's own, no query leaves for the system's.
  if (!test_nameserver) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(test_nameserver->port);
  if (inet_pton(AF_INET, test_nameserver->address.c_str(), &address.sin_addr) != 1) return false;
  // With a count of one, only the entry written below is asked, not the rest of the system's list.
  state->nscount = 1;
  state->nsaddr_list[0] = address;
  state->retry = 1;
  return true;
}

bool may_contact_game_host(std::string_view host) {
  in_addr address{};
  const std::string text(host);
  return inet_pton(AF_INET, text.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

void set_srv_test_nameserver(std::optional<SrvTestNameserver> nameserver) {
  std::lock_guard lock(nameserver_mutex);
  test_nameserver = std::move(nameserver);
}

void load_srv_test_nameserver_from_environment() {
  const char* value = std::getenv("ZENVARLAUNCHER_TEST_SRV_NAMESERVER");
  if (value == nullptr) return;
  const std::string_view text(value);
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return;
  unsigned port = 0;
  const std::string_view digits = text.substr(colon + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (error != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535) return;
  set_srv_test_nameserver(SrvTestNameserver{std::string(text.substr(0, colon)), static_cast<std::uint16_t>(port)});
}

}  // namespace zenvar::platform

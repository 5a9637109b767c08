#include "platform/srv_lookup.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netinet/in.h>
#include <resolv.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zenvar::platform {
namespace {

// The largest answer read; SRV answers of game servers are far smaller.
constexpr std::size_t kAnswerBytes = 8192;

#ifdef ZENVARLAUNCHER_TEST_HOOKS
std::mutex test_nameserver_mutex;
std::optional<SrvTestNameserver> test_nameserver;

bool point_at_test_nameserver(res_state state) {
  std::lock_guard lock(test_nameserver_mutex);
  if (!test_nameserver) return true;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(test_nameserver->port);
  if (inet_pton(AF_INET, test_nameserver->address.c_str(), &address.sin_addr) != 1) return false;
  state->nscount = 1;
  state->nsaddr_list[0] = address;
  state->retry = 1;
  return true;
}
#endif

// Owns one resolver state for the length of a query.
struct Resolver {
  struct __res_state state {};
  bool ready = false;
  Resolver() { ready = res_ninit(&state) == 0; }
  ~Resolver() {
    if (ready) res_nclose(&state);
  }
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;
};

}  // namespace

Result<std::vector<SrvRecord>> query_srv_records(std::string_view name) {
  Resolver resolver;
  if (!resolver.ready) return fail("DNS çözümleyicisi başlatılamadı.");
#ifdef ZENVARLAUNCHER_TEST_HOOKS
  if (!point_at_test_nameserver(&resolver.state)) return fail("DNS çözümleyicisi başlatılamadı.");
#endif
  const std::string query_name(name);
  std::array<unsigned char, kAnswerBytes> answer{};
  const int length = res_nquery(&resolver.state, query_name.c_str(), ns_c_in, ns_t_srv, answer.data(),
                                static_cast<int>(answer.size()));
  if (length < 0) return fail("SRV kaydı bulunamadı.");

  ns_msg message;
  if (ns_initparse(answer.data(), std::min(length, static_cast<int>(answer.size())), &message) != 0) {
    return fail("DNS yanıtı okunamadı.");
  }
  std::vector<SrvRecord> records;
  const int count = ns_msg_count(message, ns_s_an);
  for (int index = 0; index < count; ++index) {
    ns_rr record;
    if (ns_parserr(&message, ns_s_an, index, &record) != 0) return fail("DNS yanıtı okunamadı.");
    if (ns_rr_type(record) != ns_t_srv || ns_rr_rdlen(record) < 7) continue;
    const unsigned char* data = ns_rr_rdata(record);
    SrvRecord srv;
    srv.priority = ns_get16(data);
    srv.weight = ns_get16(data + 2);
    srv.port = ns_get16(data + 4);
    std::array<char, NS_MAXDNAME> target{};
    if (dn_expand(ns_msg_base(message), ns_msg_end(message), data + 6, target.data(),
                  static_cast<int>(target.size())) < 0) {
      continue;
    }
    srv.target = target.data();
    records.push_back(std::move(srv));
  }
  if (records.empty()) return fail("SRV kaydı bulunamadı.");
  return records;
}

#ifdef ZENVARLAUNCHER_TEST_HOOKS
void set_srv_test_nameserver(std::optional<SrvTestNameserver> nameserver) {
  std::lock_guard lock(test_nameserver_mutex);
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
#endif

}  // namespace zenvar::platform

/*
 * Looks up a name's SRV records with a resolver state of its own and returns them in the order of
 * the answer, not sorted by priority or weight. The state is initialised, prepared by
 * route_srv_query and queried, then the reply is parsed record by record. A message or record that
 * cannot be parsed fails the whole lookup, while records of no use are skipped. An empty result
 * counts as a failure, so success carries at least one record.
 */
#include "platform/srv_lookup.h"

#include <arpa/nameser.h>
#include <resolv.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/linux/srv_route.h"

namespace zenvar::platform {
namespace {

// The largest answer read; SRV answers of game servers are far smaller.
constexpr std::size_t kAnswerBytes = 8192;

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
  if (!route_srv_query(&resolver.state)) return fail("DNS çözümleyicisi başlatılamadı.");
  const std::string query_name(name);
  std::array<unsigned char, kAnswerBytes> answer{};
  const int length = res_nquery(&resolver.state, query_name.c_str(), ns_c_in, ns_t_srv, answer.data(),
                                static_cast<int>(answer.size()));
  if (length < 0) return fail("SRV kaydı bulunamadı.");

  ns_msg message;
  // The length reported for an answer larger than the buffer can exceed the buffer, so parsing is
  // held to its 8192 bytes.
  if (ns_initparse(answer.data(), std::min(length, static_cast<int>(answer.size())), &message) != 0) {
    return fail("DNS yanıtı okunamadı.");
  }
  std::vector<SrvRecord> records;
  const int count = ns_msg_count(message, ns_s_an);
  for (int index = 0; index < count; ++index) {
    ns_rr record;
    if (ns_parserr(&message, ns_s_an, index, &record) != 0) return fail("DNS yanıtı okunamadı.");
    // SRV data is three 16-bit numbers and a name of at least one byte, hence 7; other types in
    // the answer, such as a CNAME, are passed over.
    if (ns_rr_type(record) != ns_t_srv || ns_rr_rdlen(record) < 7) continue;
    const unsigned char* data = ns_rr_rdata(record);
    SrvRecord srv;
    srv.priority = ns_get16(data);
    srv.weight = ns_get16(data + 2);
    srv.port = ns_get16(data + 4);
    std::array<char, NS_MAXDNAME> target{};
    // The target may be compressed, pointing back into earlier parts of the message, so expansion
    // gets the bounds of the whole message.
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

}  // namespace zenvar::platform

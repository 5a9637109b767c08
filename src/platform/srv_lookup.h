#pragma once

// DNS service records (SRV) through the system's resolver.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"

namespace zenvar::platform {

struct SrvRecord {
  std::uint16_t priority = 0;
  std::uint16_t weight = 0;
  std::uint16_t port = 0;
  std::string target;  // as the answer spells it, without a trailing dot

  friend bool operator==(const SrvRecord&, const SrvRecord&) = default;
};

// The SRV records of the answer to a query for `name`, in the answer's order. A name without
// records, or a resolver failure, is an error.
Result<std::vector<SrvRecord>> query_srv_records(std::string_view name);

#ifdef ZENVARLAUNCHER_TEST_HOOKS
// Test builds only: queries go to this IPv4 name server and port instead of the system's.
struct SrvTestNameserver {
  std::string address;
  std::uint16_t port = 53;
};
void set_srv_test_nameserver(std::optional<SrvTestNameserver> nameserver);
// Reads ZENVARLAUNCHER_TEST_SRV_NAMESERVER ("<IPv4 address>:<port>"); unset or unreadable, the
// system's name servers stay.
void load_srv_test_nameserver_from_environment();
#endif

}  // namespace zenvar::platform

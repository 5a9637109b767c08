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

}  // namespace zenvar::platform

#pragma once

// DNS service records (SRV) through the system's resolver, and which game-server hosts may be
// contacted at all.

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

// Whether a game server's host (a name or a dotted address) may be looked up and contacted. The
// launcher contacts any host. A test executable contacts only dotted addresses of the loopback
// network and sends SRV queries only to its test's own name server, so that no test reaches a
// real server through the names of a list it pings.
bool may_contact_game_host(std::string_view host);

}  // namespace zenvar::platform

#pragma once

// Where an SRV query goes, and which game-server hosts may be contacted (may_contact_game_host,
// platform/srv_lookup.h). The launcher asks the system's name servers and contacts any host
// (srv_route_system.cpp); a test executable links definitions that send the query only to a
// name server of the test's own and contact only loopback addresses (srv_test_hooks.cpp). The
// executable being linked chooses one of the two.

#include <resolv.h>

namespace zenvar::platform {

// Called with a freshly initialised resolver state before each query; false when the state
// cannot be prepared or the query must not be sent.
bool route_srv_query(res_state state);

}  // namespace zenvar::platform

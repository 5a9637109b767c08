#pragma once

// Where an SRV query goes. The launcher asks the system's name servers (srv_route_system.cpp);
// a test executable links a definition that can send the query to a name server of the test's
// own instead (srv_test_hooks.cpp). The executable being linked chooses one of the two.

#include <resolv.h>

namespace zenvar::platform {

// Called with a freshly initialised resolver state before each query; false when the state
// cannot be prepared.
bool route_srv_query(res_state state);

}  // namespace zenvar::platform

/*
 * Leaves the resolver state as initialised and lets every host be contacted.
 */
#include "platform/linux/srv_route.h"
#include "platform/srv_lookup.h"

namespace zenvar::platform {

bool route_srv_query(res_state) { return true; }

bool may_contact_game_host(std::string_view) { return true; }

}  // namespace zenvar::platform

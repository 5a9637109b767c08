#include "platform/linux/srv_route.h"

namespace zenvar::platform {

bool route_srv_query(res_state) { return true; }

}  // namespace zenvar::platform

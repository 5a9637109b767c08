#include "foundation/transfer_route.h"

namespace zenvar {

// Every transfer goes to the host its address names.
void route_transfer(CURL*, curl_lists::Slist&) {}

}  // namespace zenvar

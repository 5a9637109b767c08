#include "foundation/transfer_route.h"

#include "foundation/http_client.h"

namespace zenvar {

// Every transfer goes to the host its address names.
void route_transfer(CURL*, curl_lists::Slist&) {}

StallBound transfer_stall() { return kTransferStall; }

}  // namespace zenvar

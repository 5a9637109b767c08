#pragma once

// The errors of a request that did not get through: what went wrong in the launcher's own
// (Turkish) words, naming the address, with libcurl's English detail kept only as the last cause.

#include <string>
#include <string_view>

#include "foundation/error.h"

namespace zenvar {

// The error of a transfer that libcurl ended with the code `curl_code` (a CURLcode) and the
// system error `os_error` (0 when it gave none). `address` is shown as given, so it must hold no
// secret; `detail` is libcurl's own description, the cause.
Error transfer_error(int curl_code, int os_error, std::string_view address, std::string detail);

// A transfer that moved too little for too long (StallBound).
Error stalled_transfer_error(std::string_view address);

}  // namespace zenvar

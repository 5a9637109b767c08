#pragma once

// Test builds only (the test-hooks executable, the tests, the fakes): every HTTP client connects
// to the listed addresses instead of the real hosts ("host:port:address:port", libcurl's
// CONNECT_TO form) and trusts the given CA file. Linking this module replaces the launcher's
// direct route (transfer_route.h).

#include <optional>
#include <string>
#include <vector>

#include "foundation/http_client.h"

namespace zenvar {

struct HttpTestHooks {
  std::vector<std::string> connect_to;
  std::string ca_file;
};

void set_http_test_hooks(std::optional<HttpTestHooks> hooks);
// The stall bound of the download clients (transfer_stall); none restores kTransferStall.
void set_transfer_stall_for_tests(std::optional<StallBound> bound);
// Reads ZENVARLAUNCHER_TEST_CONNECT_TO (comma-separated) and ZENVARLAUNCHER_TEST_CA_FILE.
void load_http_test_hooks_from_environment();

}  // namespace zenvar

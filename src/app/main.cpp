#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/start_launcher.h"

#ifdef ZENVARLAUNCHER_TEST_HOOKS
#include "foundation/http_client.h"
#include "platform/srv_lookup.h"
#endif

int main(int argc, char** argv) {
#ifdef ZENVARLAUNCHER_TEST_HOOKS
  // Test builds reach the loopback fakes instead of the real services and name servers.
  zenvar::load_http_test_hooks_from_environment();
  zenvar::platform::load_srv_test_nameserver_from_environment();
#endif
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int code = zenvar::start_launcher(arguments);
  // The process ends here as a whole: threads that still run (the core, a game's output readers
  // left behind) end with it, and no static object is torn down under them.
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

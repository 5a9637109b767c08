// zenvarlauncher-test-hooks: the launcher as the tests run it. It reaches the loopback fakes
// named by ZENVARLAUNCHER_TEST_CONNECT_TO and ZENVARLAUNCHER_TEST_CA_FILE instead of the real
// services, asks the name server of ZENVARLAUNCHER_TEST_SRV_NAMESERVER for the game servers'
// service records and, started with --automation as its first argument, lets WebKit's WebDriver
// drive its window, whose page then first runs the script of ZENVARLAUNCHER_TEST_PAGE_SCRIPT;
// with ZENVARLAUNCHER_TEST_UNPACK_HOLD naming a file, its first unpacking of an archive stops
// after its first piece, says so in that file and waits there for a cancel; with
// ZENVARLAUNCHER_TEST_LOOP_HOLD naming a file, its window's event loop is held stuck once that
// file exists, and ZENVARLAUNCHER_TEST_TERMINATION_PATIENCE_MS sets how long a request to end waits
// for that loop; with ZENVARLAUNCHER_TEST_END_HOLD naming a file, it waits there once its loop has
// ended. The launcher itself (main.cpp) has none of these.

#include "app/event_loop_hold_test_hooks.h"
#include "app/start_launcher.h"
#include "foundation/http_test_hooks.h"
#include "foundation/unpack_checkpoint_test_hooks.h"
#include "platform/srv_test_hooks.h"
#include "platform/web_view_automation.h"

int main(int argc, char** argv) {
  zenvar::load_http_test_hooks_from_environment();
  zenvar::load_unpack_hold_from_environment();
  zenvar::load_event_loop_hold_from_environment();
  zenvar::platform::load_srv_test_nameserver_from_environment();
  std::vector<std::string> arguments = zenvar::program_arguments(argc, argv);
  if (!arguments.empty() && arguments.front() == "--automation") {
    zenvar::platform::allow_web_view_automation();
    arguments.erase(arguments.begin());
  }
  const int exit_code = zenvar::start_launcher(arguments);
  zenvar::hold_end_from_environment();
  zenvar::end_program(exit_code);
}

// Test-hooks executables only: their window module is the one that WebKit's WebDriver may drive,
// once the program was started with --automation.

#include "platform/linux/web_view_module.h"
#include "platform/web_view_automation.h"

namespace zenvar::platform {

const char* web_view_module_file_name() { return ZENVAR_WINDOW_MODULE_FILE; }

void allow_web_view_automation() {
  // A module that cannot be opened is reported when the window opens.
  if (auto module = web_view_module(); module && (*module)->allow_automation != nullptr) (*module)->allow_automation();
}

}  // namespace zenvar::platform

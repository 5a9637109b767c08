#pragma once

// Test-hooks build only: lets WebKit's WebDriver drive the launcher's own window, for the
// end-to-end tests. Call before the window opens.

namespace zenvar::platform {

void allow_web_view_automation();

}  // namespace zenvar::platform

#pragma once

// Creating the window's web view, with or without WebDriver automation. Only the test-hooks
// window module links web_view_automation.cpp, whose view a WebDriver session can drive once the
// program was started with --automation; every other one links web_view_automation_off.cpp,
// which knows nothing of automation.

#include <webkit2/webkit2.h>

namespace zenvar::platform {

// A new web view on the context with the content manager (a full reference for the caller).
WebKitWebView* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content);

// What the module offers to allow automation before the window opens: nothing without it.
using AllowAutomation = void (*)();
AllowAutomation automation_switch();

}  // namespace zenvar::platform

/*
 * Creates the web view without setting the automation property and offers a null automation
 * switch, which callers must check before calling.
 */
#include "platform/linux/web_view_automation.h"

namespace zenvar::platform {

WebKitWebView* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content) {
  return WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr)));
}

AllowAutomation automation_switch() { return nullptr; }

}  // namespace zenvar::platform

#include "platform/linux/web_view_automation.h"

#include <atomic>

namespace zenvar::platform {
namespace {

std::atomic<bool> allowed{false};

WebKitWebView* answer_with_own_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "ZenvarLauncher");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(answer_with_own_view), view);
}

void allow_automation() { allowed = true; }

}  // namespace

AllowAutomation automation_switch() { return allow_automation; }

WebKitWebView* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content) {
  const gboolean automated = allowed ? TRUE : FALSE;
  auto* view = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                              "user-content-manager", content,
                                                              "is-controlled-by-automation", automated, nullptr)));
  if (automated) {
    // A session's request for a browsing context is answered with the window's own view.
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }
  return view;
}

}  // namespace zenvar::platform

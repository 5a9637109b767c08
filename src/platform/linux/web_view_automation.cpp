#include "platform/linux/web_view_automation.h"

#include <atomic>
#include <cstdlib>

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

// A script of the tests (ZENVARLAUNCHER_TEST_PAGE_SCRIPT) that runs in the page before the page's
// own scripts, such as a collector of the page's errors that a test reads back.
void add_test_page_script(WebKitUserContentManager* content) {
  const char* source = std::getenv("ZENVARLAUNCHER_TEST_PAGE_SCRIPT");
  if (source == nullptr || source[0] == '\0') return;
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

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
    add_test_page_script(content);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }
  return view;
}

}  // namespace zenvar::platform

// The yardstick of the window benchmark: an empty GTK 3 window with one WebKitGTK 4.1 view that
// loads a blank page whose only script marks the moment it runs. Started with --automation, as
// the launcher is, a WebDriver session measures both alike; started without, it prints the
// seconds from its start to that script and ends, which shows what automation itself costs.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

constexpr const char* kBlankPage =
    "<!doctype html><title>blank</title><script>performance.mark('first-page-script');"
    "window.webkit.messageHandlers.bench?.postMessage(0)</script>";

gint64 started = 0;

void on_first_script(WebKitUserContentManager*, JSCValue*, gpointer) {
  g_print("%.3f\n", static_cast<double>(g_get_monotonic_time() - started) / G_USEC_PER_SEC);
  gtk_main_quit();
}

WebKitWebView* own_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(own_view), view);
}

}  // namespace

int main(int argc, char** argv) {
  started = g_get_monotonic_time();
  const bool automation = argc > 1 && std::strcmp(argv[1], "--automation") == 0;
  gtk_init(nullptr, nullptr);
  WebKitWebContext* context = webkit_web_context_new();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (!automation) {
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_first_script), nullptr);
  }
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                            "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 830);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  webkit_web_view_load_html(view, kBlankPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

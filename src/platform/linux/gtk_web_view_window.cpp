// The interface's window on Linux: a GTK 3 window holding one WebKitGTK 4.1 web view. Built as the
// window module that the program opens when its window opens (web_view_module.h); nothing outside
// this module sees GTK or WebKit.

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/linux/drawing_device.h"
#include "platform/linux/fatal_toolkit_errors.h"
#include "platform/linux/web_view_automation.h"
#include "platform/linux/web_view_module.h"
#include "platform/linux/window_icons.h"
#include "platform/linux/x_display_loss.h"

namespace zenvar::platform {
namespace {

// Names the process for the desktop and for the web view's own data folders; also the windows'
// class on X (WM_CLASS "com.zenvarlauncher.launcher", "Com.zenvarlauncher.launcher"), which the
// desktop entry's StartupWMClass names, and the application id on Wayland, which is the desktop
// entry's own name.
constexpr const char* kProgramName = "com.zenvarlauncher.launcher";
constexpr const char* kApplicationName = "ZenvarLauncher";
// The script-message handler through which the page calls the program.
constexpr const char* kChannelName = "zenvar";

struct PostedTasks {
  std::mutex mutex;
  std::deque<std::function<void()>> tasks;
  bool scheduled = false;
};

void post_task(std::function<void()> task);

PostedTasks& posted_tasks() {
  static PostedTasks* tasks = new PostedTasks();  // lives as long as the process
  return *tasks;
}

gboolean run_posted_tasks(gpointer) {
  PostedTasks& posted = posted_tasks();
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(posted.mutex);
    batch.swap(posted.tasks);
    posted.scheduled = false;
  }
  for (auto& task : batch) task();
  return G_SOURCE_REMOVE;
}

std::optional<int> loop_exit_code;

// The page's answer travels as one string, "[true,<json>]" or "[false,<json>]", which the
// page's bridge parses: a JSON value of any kind comes through unchanged either way.
std::string answer_envelope(bool success, const std::string& json) {
  return std::string(success ? "[true," : "[false,") + json + "]";
}

// The answer goes back as the reply's message text, which reaches the page as the message of
// the rejected call and needs no JavaScript value on this side. WebKit reads a reply's value
// with the JavaScript context it deserialises messages in at that moment; it lets that context
// go after ten idle seconds and makes a new one (another engine heap) for the next message. A
// value made in the context of a message answered later than that is then taken apart by the
// wrong heap, and the engine's allocator kills the process. No JavaScriptCore object is
// therefore kept past the message's own signal, and the reply is touched on the event loop's
// thread only.
class ScriptMessageReply final : public MessageReply {
 public:
  explicit ScriptMessageReply(WebKitScriptMessageReply* reply) : reply_(webkit_script_message_reply_ref(reply)) {}

  ~ScriptMessageReply() override {
    // The last owner may be any thread; WebKit's reply is let go on the event loop (unanswered,
    // WebKit settles the call with no value).
    post_task([reply = reply_] { webkit_script_message_reply_unref(reply); });
  }

  void answer(bool success, std::string json) override {
    if (answered_.exchange(true)) return;
    post_task([reply = webkit_script_message_reply_ref(reply_), text = answer_envelope(success, json)] {
      webkit_script_message_reply_return_error_message(reply, text.c_str());
      webkit_script_message_reply_unref(reply);
    });
  }

 private:
  WebKitScriptMessageReply* reply_;
  std::atomic<bool> answered_{false};
};

// A JavaScript text as UTF-8, NUL characters included.
std::string text_of(JSCValue* text) {
  GBytes* bytes = jsc_value_to_string_as_bytes(text);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string copy(data == nullptr ? "" : std::string(data, size));
  g_bytes_unref(bytes);
  return copy;
}

// A JavaScript text's length in UTF-16 code units, read without reading the text.
std::size_t length_of(JSCValue* text) {
  JSCValue* length = jsc_value_object_get_property(text, "length");
  const double units = jsc_value_to_double(length);
  g_object_unref(length);
  return static_cast<std::size_t>(units);
}

// The text from `start` up to `end` (negative positions count from its end), copied alone.
std::string slice_of(JSCValue* text, gint start, gint end) {
  JSCValue* slice = jsc_value_object_invoke_method(text, "slice", G_TYPE_INT, start, G_TYPE_INT, end, G_TYPE_NONE);
  std::string copy = jsc_value_is_string(slice) ? text_of(slice) : std::string();
  g_object_unref(slice);
  return copy;
}

std::string name_of(JSCValue* name) {
  constexpr auto kRead = static_cast<gint>(PageMessage::kReadNameCharacters);
  return length_of(name) > PageMessage::kReadNameCharacters ? slice_of(name, 0, kRead) : text_of(name);
}

using MessageArguments = decltype(PageMessage::arguments);

// Raw bytes in their standard Base64 form; more than `bound` of them are counted, not decoded.
MessageArguments bytes_of(JSCValue* encoded, std::size_t bound) {
  const std::size_t characters = length_of(encoded);
  std::size_t size = characters / 4 * 3 + characters % 4 * 3 / 4;
  if (size > bound) {
    const std::string tail = slice_of(encoded, -2, G_MAXINT);
    size -= static_cast<std::size_t>(std::ranges::count(tail, '='));
    if (size > bound) return UnreadArguments{.size = size, .unit = UnreadArguments::Unit::Bytes};
  }
  const std::string text = text_of(encoded);
  gsize decoded_size = 0;
  guchar* decoded = g_base64_decode(text.c_str(), &decoded_size);
  std::vector<std::uint8_t> bytes(decoded, decoded + decoded_size);
  g_free(decoded);
  return bytes;
}

// The call's arguments: the JSON text "args" ("{}" when the page gave none), or the bytes whose
// standard Base64 form is "bytes" (the view hands typed arrays over as plain objects, so the
// page's bridge sends bytes this way). Arguments beyond `bound` are measured without being read
// or copied. None when "args" is there but no text: the view's own conversion of a script's
// object would cost the event loop as long again as the message's arrival, however large.
std::optional<MessageArguments> arguments_of(JSCValue* message, std::size_t bound) {
  JSCValue* encoded = jsc_value_object_get_property(message, "bytes");
  if (jsc_value_is_string(encoded)) {
    MessageArguments bytes = bytes_of(encoded, bound);
    g_object_unref(encoded);
    return bytes;
  }
  g_object_unref(encoded);
  JSCValue* arguments = jsc_value_object_get_property(message, "args");
  std::optional<MessageArguments> read;
  if (jsc_value_is_undefined(arguments)) {
    read = std::string("{}");
  } else if (jsc_value_is_string(arguments)) {
    const std::size_t characters = length_of(arguments);
    if (characters > bound) {
      read = UnreadArguments{.size = characters, .unit = UnreadArguments::Unit::Characters};
    } else {
      read = text_of(arguments);
    }
  }
  g_object_unref(arguments);
  return read;
}

// Every page switch builds and styles a page anew, and WebKit keeps what that leaves behind, half a
// megabyte a switch, until it releases memory under pressure; only its strict release (garbage
// collection, compiled code, every cache) gives it back. By default it starts releasing at a third
// of the machine's memory, at most 3 GB, so about 1 GB, and the strict release at 1.5 GB. The
// interface itself needs about 85 MB of private memory (what WebKit measures), so the levels here
// sit well above that: caches are dropped from 128 MB on, everything WebKit can release from
// 176 MB on. The limit itself only scales them: the process is never ended for its memory. The
// check stays at WebKit's 30 s: after long use part of what is kept cannot be given back, and each
// check above the strict level releases again (about 45 ms of work).
constexpr guint kMemoryLimitMegabytes = 1024;
constexpr double kReleaseCachesAboveMegabytes = 128;
constexpr double kReleaseEverythingAboveMegabytes = 176;

WebKitWebContext* new_web_context() {
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kMemoryLimitMegabytes);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, kReleaseCachesAboveMegabytes / kMemoryLimitMegabytes);
  webkit_memory_pressure_settings_set_strict_threshold(pressure, kReleaseEverythingAboveMegabytes / kMemoryLimitMegabytes);
  webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);  // the context keeps its own copy
  return context;
}

class GtkWebViewWindow final : public WebViewWindow {
 public:
  GtkWebViewWindow(const WebViewWindowSettings& settings, WebViewDelegate& delegate)
      : delegate_(delegate), start_address_(settings.start_address), max_argument_bytes_(settings.max_argument_bytes) {
    WebKitWebContext* context = new_web_context();
    // Everything the view shows is local: no memory cache and no page cache are needed.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(context, settings.scheme.c_str(), on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, settings.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, settings.scheme.c_str());

    // The channel exists in this view's content manager alone.
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannelName, nullptr);
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + kChannelName).c_str(),
                     G_CALLBACK(on_message), this);

    view_ = new_web_view(context, content);
    g_object_unref(content);
    g_object_unref(context);  // the view keeps both

    WebKitSettings* view_settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_javascript_can_open_windows_automatically(view_settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(view_settings, FALSE);
    // Composited frames without a graphics device are rasterised by software GL, which is far
    // slower than drawing the page directly.
    if (!has_render_node()) {
      webkit_settings_set_hardware_acceleration_policy(view_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }

    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button_release), this);
    // The interface has no drop target: nothing dragged from outside (files, text, links) is
    // taken, and the drag's source sees the drop refused.
    gtk_drag_dest_unset(GTK_WIDGET(view_));
    gtk_widget_set_size_request(GTK_WIDGET(view_), settings.min_width, settings.min_height);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), settings.title.c_str());
    // A title bar that is never shown: the window keeps the desktop's client-side frame (its
    // shadow and resize edges) without any system title bar; the page draws its own.
    GtkWidget* hidden_title_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_no_show_all(hidden_title_bar, TRUE);
    gtk_window_set_titlebar(GTK_WINDOW(window_), hidden_title_bar);
    gtk_window_set_default_size(GTK_WINDOW(window_), settings.width, settings.height);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_object_unref(view_);  // the window holds it now
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

    webkit_web_view_load_uri(view_, settings.start_address.c_str());
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
  }

  ~GtkWebViewWindow() override {
    if (window_ != nullptr) {
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(window_);
    }
  }

  void run_script(const std::string& script, std::function<void()> done) override {
    if (window_ == nullptr) return;
    // Answers go to the page from the event loop's queue (ScriptMessageReply): the script takes
    // its place behind them.
    post_task([view = WEBKIT_WEB_VIEW(g_object_ref(view_)), script, done = std::move(done)]() mutable {
      // A view taken out of its window (the window was destroyed meanwhile) runs nothing.
      if (gtk_widget_get_parent(GTK_WIDGET(view)) != nullptr) {
        webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, on_script_done, new std::function<void()>(std::move(done)));
      }
      g_object_unref(view);
    });
  }

  void reload() override {
    if (window_ == nullptr) return;
    // Not inside the view's own signal: the view settles its ended process first.
    post_task([view = WEBKIT_WEB_VIEW(g_object_ref(view_)), address = start_address_] {
      // A view taken out of its window (the window was destroyed meanwhile) loads nothing.
      if (gtk_widget_get_parent(GTK_WIDGET(view)) != nullptr) webkit_web_view_load_uri(view, address.c_str());
      g_object_unref(view);
    });
  }

  void show_error_dialog(const ErrorDialog& dialog, std::function<void(bool retry)> answered) override {
    if (window_ == nullptr) return;
    GtkWidget* shown = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                                              GTK_BUTTONS_NONE, "%s", dialog.title.c_str());
    gtk_window_set_title(GTK_WINDOW(shown), dialog.title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(shown), "%s", dialog.message.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(shown), dialog.close_label.c_str(), GTK_RESPONSE_CLOSE,
                           dialog.retry_label.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(shown), GTK_RESPONSE_ACCEPT);
    // Owned by the dialog: freed with the handler when the dialog goes.
    auto* callback = new std::function<void(bool)>(std::move(answered));
    g_signal_connect_data(shown, "response", G_CALLBACK(on_dialog_response), callback,
                          [](gpointer owned, GClosure*) { delete static_cast<std::function<void(bool)>*>(owned); },
                          GConnectFlags{});
    gtk_widget_show(shown);  // never gtk_dialog_run: the event loop goes on meanwhile
  }

  void close() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }
  bool is_fullscreen() const override { return fullscreen_; }
  void minimize() override { gtk_window_iconify(GTK_WINDOW(window_)); }
  void unminimize() override { gtk_window_deiconify(GTK_WINDOW(window_)); }
  void focus() override { gtk_window_present(GTK_WINDOW(window_)); }
  void set_fullscreen(bool fullscreen) override {
    if (fullscreen) {
      gtk_window_fullscreen(GTK_WINDOW(window_));
    } else {
      gtk_window_unfullscreen(GTK_WINDOW(window_));
    }
  }
  void toggle_maximize() override {
    if (gtk_window_is_maximized(GTK_WINDOW(window_))) {
      gtk_window_unmaximize(GTK_WINDOW(window_));
    } else {
      gtk_window_maximize(GTK_WINDOW(window_));
    }
  }
  void start_dragging() override {
    // Only while a button is held on the page: the move ends when it is released.
    if (!press_) return;
    gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(press_->button), static_cast<gint>(press_->x_root),
                               static_cast<gint>(press_->y_root), press_->time);
  }

 private:
  struct Press {
    guint button;
    gdouble x_root;
    gdouble y_root;
    guint32 time;
  };

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    auto& window = *static_cast<GtkWebViewWindow*>(self);
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto served = window.delegate_.serve(path == nullptr ? "" : path);
    if (!served) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().text().c_str());
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    auto* body = new std::vector<std::uint8_t>(std::move(served->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer owned) { delete static_cast<std::vector<std::uint8_t>*>(owned); },
                                               body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : served->headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self) {
    auto& window = *static_cast<GtkWebViewWindow*>(self);
    auto answer = std::make_shared<ScriptMessageReply>(reply);
    JSCValue* name = jsc_value_is_object(message) ? jsc_value_object_get_property(message, "cmd") : nullptr;
    if (name == nullptr || !jsc_value_is_string(name)) {
      if (name != nullptr) g_object_unref(name);
      answer->answer(false, R"("invalid invocation: the command name must be a string")");
      return TRUE;
    }
    std::optional<MessageArguments> arguments = arguments_of(message, window.max_argument_bytes_);
    if (!arguments) {
      g_object_unref(name);
      answer->answer(false, R"("invalid invocation: the command arguments must be a JSON text")");
      return TRUE;
    }
    const char* address = webkit_web_view_get_uri(window.view_);
    PageMessage call{.page_address = address == nullptr ? "" : address,
                     .name = name_of(name),
                     .arguments = std::move(*arguments)};
    g_object_unref(name);
    window.delegate_.receive(std::move(call), std::move(answer));
    return TRUE;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) {
    auto& window = *static_cast<GtkWebViewWindow*>(self);
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (address != nullptr && window.delegate_.may_navigate(address)) {
          webkit_policy_decision_use(decision);
        } else {
          webkit_policy_decision_ignore(decision);
        }
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        // The page never gets a second window.
        webkit_policy_decision_ignore(decision);
        return TRUE;
      default:
        return FALSE;
    }
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkWebViewWindow*>(self)->delegate_.page_started();
  }

  static void on_script_done(GObject* view, GAsyncResult* result, gpointer owned) {
    const std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(owned));
    // The script's value (or its error) is not needed.
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
      g_object_unref(value);
    }
    if (*done) (*done)();
  }

  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    // A process ended on the program's own request is no failure of the page.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    static_cast<GtkWebViewWindow*>(self)->delegate_.page_ended(
        reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? PageEnd::OutOfMemory : PageEnd::Crashed);
  }

  static void on_dialog_response(GtkDialog* dialog, gint response, gpointer answered) {
    const auto& callback = *static_cast<std::function<void(bool)>*>(answered);
    const bool retry = response == GTK_RESPONSE_ACCEPT;
    // The handler (and with it the callback) goes with the dialog: call a copy.
    const std::function<void(bool)> copy = callback;
    gtk_widget_destroy(GTK_WIDGET(dialog));
    copy(retry);
  }

  // The page's window.close(), and the end of a WebDriver session.
  static void on_view_close(WebKitWebView*, gpointer self) { static_cast<GtkWebViewWindow*>(self)->close(); }

  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    static_cast<GtkWebViewWindow*>(self)->press_ = Press{event->button, event->x_root, event->y_root, event->time};
    return FALSE;
  }

  static gboolean on_button_release(GtkWidget*, GdkEventButton*, gpointer self) {
    static_cast<GtkWebViewWindow*>(self)->press_.reset();
    return FALSE;
  }

  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    static_cast<GtkWebViewWindow*>(self)->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
  }

  static void on_destroy(GtkWidget*, gpointer self) {
    auto& window = *static_cast<GtkWebViewWindow*>(self);
    window.window_ = nullptr;
    window.delegate_.closed();
  }

  WebViewDelegate& delegate_;
  const std::string start_address_;
  const std::size_t max_argument_bytes_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool fullscreen_ = false;
  std::optional<Press> press_;
};

// Every window of the process, dialogs included, carries the launcher's icon.
void set_default_window_icon() {
  GList* pictures = nullptr;
  for (const WindowIconPicture& picture : window_icon_pictures()) {
    GInputStream* stream = g_memory_input_stream_new_from_data(picture.png, static_cast<gssize>(picture.size), nullptr);
    if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr)) pictures = g_list_append(pictures, pixbuf);
    g_object_unref(stream);
  }
  gtk_window_set_default_icon_list(pictures);
  g_list_free_full(pictures, g_object_unref);
}

bool connect_display() {
  g_set_prgname(kProgramName);
  g_set_application_name(kApplicationName);
  watch_fatal_toolkit_errors();
  if (gtk_init_check(nullptr, nullptr) == FALSE) return false;
  set_default_window_icon();
  watch_x_display_loss();
  return true;
}

int run_loop(std::function<void()> ready) {
  post_task(std::move(ready));
  gtk_main();
  return loop_exit_code.value_or(0);
}

void quit_loop(int exit_code) {
  if (!loop_exit_code) loop_exit_code = exit_code;
  gtk_main_quit();
}

gboolean run_readable_task(gint, GIOCondition, gpointer task) {
  (*static_cast<std::function<void()>*>(task))();
  return G_SOURCE_CONTINUE;
}

void watch_readable(int descriptor, std::function<void()> readable) {
  // Ahead of the loop's other work: what a request to end set off meanwhile (a terminal's Ctrl+C
  // ends the web engine's processes too) waits behind the program's end.
  g_unix_fd_add_full(G_PRIORITY_HIGH, descriptor, G_IO_IN, run_readable_task,
                     new std::function<void()>(std::move(readable)),
                     [](gpointer task) { delete static_cast<std::function<void()>*>(task); });
}

void post_task(std::function<void()> task) {
  PostedTasks& posted = posted_tasks();
  std::lock_guard lock(posted.mutex);
  posted.tasks.push_back(std::move(task));
  if (!posted.scheduled) {
    posted.scheduled = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted_tasks, nullptr, nullptr);
  }
}

std::unique_ptr<WebViewWindow> open_window(const WebViewWindowSettings& settings, WebViewDelegate& delegate) {
  return std::make_unique<GtkWebViewWindow>(settings, delegate);
}

}  // namespace
}  // namespace zenvar::platform

extern "C" [[gnu::visibility("default")]] const zenvar::platform::WebViewModule* zenvar_web_view_module() {
  using namespace zenvar::platform;
  static const WebViewModule module{.connect_to_desktop = connect_display,
                                    .run_event_loop = run_loop,
                                    .quit_event_loop = quit_loop,
                                    .watch_readable = watch_readable,
                                    .on_display_lost = on_x_display_lost,
                                    .on_fatal_window_error = on_fatal_toolkit_error,
                                    .post_to_event_loop = post_task,
                                    .open_web_view_window = open_window,
                                    .allow_automation = automation_switch()};
  return &module;
}

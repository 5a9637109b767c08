#pragma once

// The desktop window that hosts the interface's web view, and the event loop it lives on, as
// the program needs them. Linux: GTK 3 with WebKitGTK 4.1 (linux/gtk_web_view_window.cpp), in a
// module opened only when the window opens (linux/web_view_module.h); another system's window can
// take its place behind these declarations. Every member of the window and every delegate call
// belongs to the event loop's thread, unless it says otherwise.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/error.h"
#include "platform/termination_watch.h"

namespace zenvar::platform {

// Connects the process to the desktop; fails when the window's half of the program cannot be
// loaded or there is no display to show a window on. Everything below needs it to have succeeded.
Status connect_to_desktop();

// Runs the event loop on the calling thread: `ready` first, once the loop runs, then every event
// until quit_event_loop. Gives the exit code handed first to quit_event_loop: a later call ends
// the loop all the same, but its code does not replace the reason the loop ended for.
int run_event_loop(std::function<void()> ready);
void quit_event_loop(int exit_code);

// From now on until the process ends, a request from outside to end the process (Linux: SIGTERM,
// SIGINT or SIGHUP, as a desktop session that ends, a kill, or a terminal's Ctrl+C or hang-up send)
// runs `requested` on the event loop in place of ending the process there and then, so that the
// program ends its own way. Every request runs it while the loop runs; a second one while the
// program ends does not end the process by itself (a session's end sends SIGHUP right after
// SIGTERM). A loop that has not ended within the patience after the first request (a stuck one),
// or a third request, ends the process by force after `before_forced_end`
// (termination_watch.h). Once, on the event loop's thread; fails when the system has no room for
// the watch.
Status on_termination_request(std::function<void()> requested, ForcedEndStep before_forced_end);

// From now on until the process ends, the loss of the desktop's display (Linux: the X server's
// connection ends, as at a desktop session's end or when a virtual display is killed) calls
// `lost` with the display's name in place of ending the process there and then. The display can
// no longer be used then, and nothing that uses it may run again: `lost` ends the process (if it
// returns, the process exits with 1). On whichever thread met the loss, possibly inside the
// window's own calls; set once the desktop is connected, before the event loop runs.
void on_display_lost(std::function<void(std::string_view display)> lost);

// From now on until the process ends, an error that the window's own libraries cannot go on from
// (Linux: GLib's g_error, with which GTK or WebKit gives up) calls `failed` with the error's text
// right before those libraries end the process, as they still do. On whichever thread met it, in
// the middle of their work: `failed` may log and take files away, but not touch the window. Set
// once the desktop is connected, before the event loop runs.
void on_fatal_window_error(std::function<void(std::string_view message)> failed);

// Runs `task` on the event loop's thread after every task posted before it. From any thread,
// also before the loop runs.
void post_to_event_loop(std::function<void()> task);

struct WebViewWindowSettings {
  std::string title;
  int width = 0;  // inner size at creation, logical pixels
  int height = 0;
  int min_width = 0;  // the inner size never gets smaller
  int min_height = 0;
  std::string scheme;         // the custom scheme that serve() answers, e.g. "zenvar"
  std::string start_address;  // the page loaded first
  std::size_t max_argument_bytes = 0;  // a call's arguments beyond this are not read (PageMessage)
};

// One answer to a request of the custom scheme.
struct SchemeResponse {
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// Arguments that the window did not read because they pass the settings' max_argument_bytes:
// raw bytes by their number, or a JSON text by its characters (UTF-16 code units), each of
// which takes one byte at least.
struct UnreadArguments {
  enum class Unit : std::uint8_t { Bytes, Characters };
  std::size_t size = 0;
  Unit unit = Unit::Bytes;
};

// A call from the page: the command's name with its arguments, the JSON text of a value, raw
// bytes, or arguments too large to be read. A name longer than kReadNameCharacters characters
// (far longer than any command's) is read by its first ones only.
struct PageMessage {
  static constexpr std::size_t kReadNameCharacters = 256;

  std::string page_address;  // the address of the page in the view when the message arrived
  std::string name;
  std::variant<std::string, std::vector<std::uint8_t>, UnreadArguments> arguments;
};

// Settles the page's pending call: success or failure with one JSON value. The first answer
// counts, later ones are ignored. From any thread: the answer is carried to the event loop.
class MessageReply {
 public:
  virtual ~MessageReply() = default;
  virtual void answer(bool success, std::string json) = 0;
};

// Why the page's web-content process ended without the program asking for it.
enum class PageEnd : std::uint8_t { Crashed, OutOfMemory };

// A native error dialog over the window: a title, a message and two buttons.
struct ErrorDialog {
  std::string title;
  std::string message;
  std::string retry_label;
  std::string close_label;
};

// What the window asks of the program.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // A request of the custom scheme, by its path.
  virtual Result<SchemeResponse> serve(std::string_view path) = 0;
  // Whether the view may navigate to the address; a refused navigation leaves the page as it is.
  virtual bool may_navigate(std::string_view address) = 0;
  virtual void receive(PageMessage message, std::shared_ptr<MessageReply> reply) = 0;
  // A new page starts in the view: whatever the previous page had set up ends.
  virtual void page_started() = 0;
  // The page's web-content process ended unexpectedly: the view shows nothing until a page is
  // loaded again.
  virtual void page_ended(PageEnd reason) = 0;
  // The window was closed and is gone.
  virtual void closed() = 0;
};

class WebViewWindow {
 public:
  virtual ~WebViewWindow() = default;

  // Runs a script in the page's own world, without waiting for it, after every answer given to the
  // page's calls before it; `done` is called on the event loop once the page has run it (or
  // failed to), unless the window is gone by then.
  virtual void run_script(const std::string& script, std::function<void()> done) = 0;
  // Loads the start address again, in a new web-content process when the old one has ended; on
  // the event loop's next turn.
  virtual void reload() = 0;
  // Shows the dialog over the window without waiting for it; `answered` is called once with true
  // for the retry button, false for the close button or a dialog closed otherwise.
  virtual void show_error_dialog(const ErrorDialog& dialog, std::function<void(bool retry)> answered) = 0;

  // The window operations that the page may call.
  virtual void close() = 0;
  virtual bool is_fullscreen() const = 0;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void focus() = 0;
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual void start_dragging() = 0;  // moves the window with the pointer until the button is released
  virtual void toggle_maximize() = 0;
};

// Creates and shows the window with its web view, which starts loading `start_address`. The
// delegate must outlive the window.
Result<std::unique_ptr<WebViewWindow>> open_web_view_window(const WebViewWindowSettings& settings,
                                                             WebViewDelegate& delegate);

}  // namespace zenvar::platform

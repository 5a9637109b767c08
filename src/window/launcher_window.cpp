/*
 * Opens the native web view with a LauncherWindow as its delegate and answers the view's
 * callbacks: asset requests, navigation checks, page messages, page starts and ends, and closing.
 * When the page's process ends, the crash guard decides between a reload and a native dialog,
 * whose answer either clears the count and reloads or closes the window. Two flags carry state
 * between the callbacks: one marks a reload still waiting for its first page call, the other a
 * dialog that is still open.
 */
#include "window/launcher_window.h"

#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "commands/call_bounds.h"
#include "foundation/startup_marks.h"
#include "foundation/shell_open.h"
#include "records/appearance_store.h"
#include "window/asset_server.h"
#include "window/launcher_log.h"
#include "window/page_crash_dialog.h"

namespace zenvar {

// The context is kept by reference and must outlive the window; the data folder's path is owned.
LauncherWindow::LauncherWindow(const AppContext& context, CommandBridge::InvokeHandler invoke_handler,
                               std::filesystem::path data_dir)
    : context_(context),
      data_dir_(std::move(data_dir)),
      bridge_(context.permissions, std::move(invoke_handler), is_interface_address) {}

Result<std::unique_ptr<LauncherWindow>> LauncherWindow::open(const AppContext& context,
                                                             CommandBridge::InvokeHandler invoke_handler,
                                                             std::shared_ptr<WindowEvents> events,
                                                             std::filesystem::path data_dir) {
  // The delegate given to the view is this heap object, so its address stays the same when the
  // owning pointer is returned.
  std::unique_ptr<LauncherWindow> launcher(new LauncherWindow(context, std::move(invoke_handler), std::move(data_dir)));
  const WindowEntry& entry = context.window;
  auto window = platform::open_web_view_window({.title = entry.title,
                                                .width = entry.width,
                                                .height = entry.height,
                                                .min_width = entry.min_width,
                                                .min_height = entry.min_height,
                                                .scheme = std::string(kAppScheme),
                                                .start_address = entry.content,
                                                .max_argument_bytes = kMaxArgumentBytes},
                                               *launcher);
  // Leaving here comes before attach, so a failed opening never leaves `events` pointing at a
  // destroyed bridge.
  if (!window) return std::unexpected(window.error());
  launcher->window_ = std::move(*window);
  launcher->bridge_.set_window(*launcher->window_);
  // Last, because events emitted from now on are delivered through the bridge, which must have its
  // window by then.
  events->attach(launcher->bridge_);
  return launcher;
}

Result<platform::SchemeResponse> LauncherWindow::serve(std::string_view path) {
  auto served = serve_request(*context_.assets, path);
  if (!served) return std::unexpected(served.error());
  platform::SchemeResponse response{.content_type = std::move(served->content_type), .body = std::move(served->bytes)};
  if (served->content_security_policy) {
    response.headers.emplace_back("Content-Security-Policy", std::move(*served->content_security_policy));
  }
  return response;
}

bool LauncherWindow::may_navigate(std::string_view address) { return is_interface_address(address); }

void LauncherWindow::receive(platform::PageMessage message, std::shared_ptr<platform::MessageReply> reply) {
  mark_startup("first-page-call");
  // The exchange clears the flag as it reads it, so only the first call after a reload is logged.
  if (std::exchange(reloading_after_crash_, false)) {
    append_launcher_log(data_dir_ / kLauncherLogName, "The page runs again and calls the program.");
  }
  bridge_.receive(std::move(message), std::move(reply));
}

void LauncherWindow::page_started() {
  mark_startup("page-committed");
  bridge_.page_started();
}

void LauncherWindow::page_ended(platform::PageEnd reason) {
  // The old page's listeners went with it; the new one subscribes again when it starts.
  bridge_.page_started();
  const std::filesystem::path log = data_dir_ / kLauncherLogName;
  const std::string_view why = reason == platform::PageEnd::OutOfMemory ? "ran out of memory" : "crashed";
  // With crashes at 0, 20 and 50 s the first two reload the page and the third goes on to the
  // dialog.
  if (crashes_.reload_after_crash(PageCrashGuard::Clock::now())) {
    append_launcher_log(log, fmt::format("The interface's web process {}; the page is loaded again.", why));
    reloading_after_crash_ = true;
    window_->reload();
    return;
  }
  append_launcher_log(log, fmt::format("The interface's web process {} again ({} times within {} s); the page is not "
                                       "loaded again until the player asks.",
                                       why, PageCrashGuard::kCrashLimit, PageCrashGuard::kPeriod.count()));
  // A further end while the dialog is open is logged above but opens no second dialog.
  if (crash_dialog_shown_) return;
  crash_dialog_shown_ = true;
  // Read now: the player may have changed the language since the start.
  const Preferences preferences = load_appearance(data_dir_);
  window_->show_error_dialog(page_crash_dialog(preferences.language, log), [this](bool retry) {
    crash_dialog_shown_ = false;
    if (!retry) return window_->close();
    // Without the reset the old times would still count, and one more crash within the minute
    // would bring the dialog straight back.
    crashes_.reset();
    append_launcher_log(data_dir_ / kLauncherLogName, "The player asked for the page again.");
    reloading_after_crash_ = true;
    window_->reload();
  });
}

void LauncherWindow::closed() { platform::quit_event_loop(0); }

}  // namespace zenvar

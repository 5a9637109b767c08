#pragma once

// The launcher's one window, built from the context's window entry: it serves the embedded
// interface under its own origin, lets the view navigate only there and never opens a second
// window, carries the page's calls and the program's events through the bridge, and ends the
// event loop (and so the program) when it is closed. A page whose web-content process ends is
// logged and loaded again, and it asks the core for the state as at start; after the third such
// end within a minute a native dialog names the log instead, and the player chooses between
// another try and closing.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web_view_window.h"
#include "window/app_context.h"
#include "window/command_bridge.h"
#include "window/page_crash_guard.h"
#include "window/window_events.h"

namespace zenvar {

class LauncherWindow final : public platform::WebViewDelegate {
 public:
  // Opens the window on the event loop's thread; from then on `events` reach its page. The
  // launcher's log and the player's language are those of the data folder.
  static Result<std::unique_ptr<LauncherWindow>> open(const AppContext& context,
                                                      CommandBridge::InvokeHandler invoke_handler,
                                                      std::shared_ptr<WindowEvents> events,
                                                      std::filesystem::path data_dir);

  Result<platform::SchemeResponse> serve(std::string_view path) override;
  bool may_navigate(std::string_view address) override;
  void receive(platform::PageMessage message, std::shared_ptr<platform::MessageReply> reply) override;
  void page_started() override;
  void page_ended(platform::PageEnd reason) override;
  void closed() override;

 private:
  LauncherWindow(const AppContext& context, CommandBridge::InvokeHandler invoke_handler, std::filesystem::path data_dir);

  const AppContext& context_;
  const std::filesystem::path data_dir_;
  CommandBridge bridge_;
  PageCrashGuard crashes_;
  bool crash_dialog_shown_ = false;
  bool reloading_after_crash_ = false;  // until the reloaded page first calls the program
  std::unique_ptr<platform::WebViewWindow> window_;
};

}  // namespace zenvar

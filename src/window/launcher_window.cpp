#include "window/launcher_window.h"

#include <utility>

#include "foundation/shell_open.h"
#include "records/json/document.h"
#include "window/asset_server.h"

namespace zenvar {

LauncherWindow::LauncherWindow(const AppContext& context, CommandBridge::InvokeHandler invoke_handler)
    : context_(context), bridge_(context.permissions, std::move(invoke_handler), is_interface_address) {}

Result<std::unique_ptr<LauncherWindow>> LauncherWindow::open(const AppContext& context,
                                                             CommandBridge::InvokeHandler invoke_handler,
                                                             std::shared_ptr<WindowEvents> events) {
  std::unique_ptr<LauncherWindow> launcher(new LauncherWindow(context, std::move(invoke_handler)));
  const WindowEntry& entry = context.window;
  auto window = platform::open_web_view_window({.title = entry.title,
                                                .width = entry.width,
                                                .height = entry.height,
                                                .min_width = entry.min_width,
                                                .min_height = entry.min_height,
                                                .scheme = std::string(kAppScheme),
                                                .start_address = entry.content},
                                               *launcher);
  if (!window) return std::unexpected(window.error());
  launcher->window_ = std::move(*window);
  launcher->bridge_.set_window(*launcher->window_);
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
  bridge_.receive(std::move(message), std::move(reply));
}

void LauncherWindow::page_started() { bridge_.page_started(); }

void LauncherWindow::files_dropped(std::vector<std::string> paths) {
  json::Value list = json::Value::array();
  for (std::string& path : paths) list.push_back(std::move(path));
  bridge_.deliver(kDragDropEventName, json::dump(json::Value{{"paths", std::move(list)}}, json::Form::Compact));
}

void LauncherWindow::closed() { platform::quit_event_loop(0); }

}  // namespace zenvar

#include "app/window_app.h"

#include <iostream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/start_launcher.h"
#include "app/terminal_texts.h"
#include "commands/dispatcher.h"
#include "commands/test_hook_commands.h"
#include "foundation/data_dir.h"
#include "foundation/startup_marks.h"
#include "platform/thread_stack.h"
#include "platform/web_view_window.h"
#include "window/app_context.h"
#include "window/launcher_log.h"
#include "window/launcher_window.h"
#include "window/window_events.h"
#include "zclient/bridge_server.h"

namespace zenvar {
namespace {

// The context is large and built once; it gets a stack of its own rather than the main
// thread's.
constexpr std::size_t kContextStackBytes = std::size_t{8} << 20;

int start_failed(const Error& error) {
  std::cerr << terminal_texts().translate(Error("ZenvarLauncher başlatılamadı", error)) << std::endl;
  return kStartFailedExitCode;
}

// What the event loop keeps for the life of the process: the dispatcher and the window.
struct RunningLauncher {
  std::unique_ptr<CommandDispatcher> dispatcher;
  std::unique_ptr<LauncherWindow> window;
};

// Set-up, on the event loop's first turn: the managed states and the core, then the dispatcher
// over them, and last the main window.
Status open_launcher(const AppContext& context, const std::shared_ptr<WindowEvents>& events,
                     std::shared_ptr<CoreNeighbours> neighbours, RunningLauncher& running) {
  auto states = setup_app(events, std::move(neighbours));
  if (!states) return std::unexpected(states.error());
  mark_startup("core-started");
  auto dispatcher = make_command_dispatcher(std::move(*states), events, test_hook_commands());
  if (!dispatcher) return std::unexpected(dispatcher.error());
  running.dispatcher = std::move(*dispatcher);
  mark_startup("dispatcher-made");
  auto window = LauncherWindow::open(
      context, [dispatcher = running.dispatcher.get()](Invocation invocation) {
        return invoke_handler(*dispatcher, std::move(invocation));
      },
      events, resolve_data_dir());
  if (!window) return std::unexpected(window.error());
  running.window = std::move(*window);
  mark_startup("window-opened");
  return {};
}

[[noreturn]] void end_without_display(std::string_view display) {
  append_launcher_log(resolve_data_dir() / kLauncherLogName,
                      fmt::format("The window's display {} went away; the launcher ends as when its window is closed.",
                                  display));
  end_program(0);
}

// The window's libraries give up (WebKit does when a web process it has just started dies before
// it has told its process id) and end the process right after: what of the launcher's ending can
// run there does, its bridge.json taken away and its log saying why.
void end_at_fatal_window_error(std::string_view message) {
  withdraw_launcher_bridge_by_force();
  append_launcher_log(resolve_data_dir() / kLauncherLogName,
                      fmt::format("The window's libraries met an error they cannot go on from, and the launcher ends: {}",
                                  message));
}

// The names of the test executable's own commands, which the window is granted (none in
// zenvarlauncher).
std::vector<std::string_view> test_hook_command_names() {
  std::vector<std::string_view> names;
  for (const CommandEntry& entry : test_hook_commands()) names.push_back(entry.name);
  return names;
}

}  // namespace

bool invoke_handler(CommandDispatcher& dispatcher, Invocation invocation) {
  return dispatcher.dispatch(std::move(invocation));
}

int run_window_app(std::shared_ptr<CoreNeighbours> neighbours) {
  std::optional<Result<AppContext>> context;
  const auto built = platform::run_on_thread_with_stack(
      kContextStackBytes,
      [&context] { context = build_app_context(embedded_interface_assets(), test_hook_command_names()); });
  if (!built) return start_failed(built.error());
  if (!*context) return start_failed(context->error());
  mark_startup("interface-context-built");
  if (auto connected = platform::connect_to_desktop(); !connected) return start_failed(connected.error());
  mark_startup("display-connected");

  auto events = std::make_shared<WindowEvents>(platform::post_to_event_loop);
  // Never destroyed: when the window closes the process ends as a whole, and nothing (no
  // running command, no core job) is waited for. Held by a static so that it stays reachable
  // (a sanitizer build's leak check at the end would take it for a leak).
  static auto* running = new RunningLauncher();
  // The display gone (the desktop session ended, a virtual display was killed), the launcher
  // ends as when its window closes, and its log says why.
  platform::on_display_lost(end_without_display);
  platform::on_fatal_window_error(end_at_fatal_window_error);
  return platform::run_event_loop([&] {
    mark_startup("event-loop-running");
    // Asked from outside to end (a desktop session that ends, a kill, a terminal's Ctrl+C or
    // hang-up), the launcher ends as when its window closes, with nothing asked of the player:
    // the program's end takes bridge.json away and the data folder's lock goes with the process;
    // a game keeps running. A window that cannot end (its loop stuck) is ended by force, its
    // bridge.json taken away first. Watched before set-up starts the bridge.
    if (auto watched = platform::on_termination_request([] { platform::quit_event_loop(0); },
                                                        withdraw_launcher_bridge_by_force);
        !watched) {
      return platform::quit_event_loop(start_failed(watched.error()));
    }
    if (auto opened = open_launcher(**context, events, std::move(neighbours), *running); !opened) {
      platform::quit_event_loop(start_failed(opened.error()));
    }
  });
}

}  // namespace zenvar

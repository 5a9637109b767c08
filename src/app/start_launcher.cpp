#include "app/start_launcher.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>

#include "app/bridge_services.h"
#include "app/command_line.h"
#include "app/terminal_texts.h"
#include "app/test_modes.h"
#include "app/window_app.h"
#include "community/presence_state.h"
#include "community/server_store.h"
#include "core/core_loop.h"
#include "core/system_neighbours.h"
#include "foundation/data_dir.h"
#include "foundation/startup_marks.h"
#include "mods/mod_plan_store.h"
#include "mods/performance_plan_store.h"
#include "platforms/curseforge_keys.h"
#include "records/appearance_store.h"
#include "zclient/bridge_server.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zenvar {

std::string_view start_interface(const Preferences& preferences) {
  if (preferences.startup_ui && *preferences.startup_ui != "last") return *preferences.startup_ui;
  return preferences.ui_mode;
}

Result<ManagedStates> setup_app(std::shared_ptr<EventEmitter> window, std::shared_ptr<CoreNeighbours> neighbours) {
  const Preferences preferences = load_appearance(resolve_data_dir());
  ZCLIENT_INTERFACE.store(start_interface(preferences) == "zclient", std::memory_order_relaxed);
  set_presence_language(preferences.discord_language);
  // Only the launcher that holds the data folder's lock publishes a bridge: a second one would
  // overwrite the first one's bridge.json and leave that launcher's game unable to reach it. The
  // core decides once it has tried the lock; the bridge reaches the core through the service
  // made just below.
  std::promise<std::weak_ptr<const CoreService>> bridge_core;
  auto start_bridge_when_locked = [core_for_bridge = bridge_core.get_future().share()] {
    start_bridge(launcher_bridge_services(core_for_bridge.get(),
                                          BridgeSystem{.credentials = platform::make_secret_service_store(),
                                                       .opener = platform::system_opener(),
                                                       .data_dir = resolve_data_dir()}),
                 resolve_data_dir());
  };
  // A refused window shows only the refusal, and whoever started the launcher from a terminal
  // reads it there too.
  auto tell_refusal = [](std::string_view refusal) {
    std::cerr << terminal_texts().translate(refusal) << std::endl;
  };
  auto core = start_core(std::move(window), resolve_data_dir(), std::move(neighbours), start_bridge_when_locked,
                         tell_refusal);
  if (!core) return std::unexpected(core.error());
  auto core_service = std::make_shared<CoreService>(std::move(*core));
  bridge_core.set_value(core_service);
  ManagedStates states;
  states.manage_shared(core_service);
  states.manage(CurseForgeKeys{platform::make_secret_service_store()});
  states.manage(ModPlanStore{});
  states.manage(PerformancePlanStore{});
  states.emplace<ServerStore>();
  return states;
}

int start_launcher(std::span<const std::string> arguments) {
  mark_startup("main");
  // The help and the version read nothing and touch nothing.
  if (const auto information = read_information_request(arguments)) {
    std::cout << (*information == ProgramInformation::Help ? command_line_help(terminal_texts()) : version_text());
    return 0;
  }
  // Nothing runs on a data folder that the environment names by an empty value.
  if (auto checked = check_data_dir_variables(); !checked) {
    std::cerr << terminal_texts().translate(checked.error()) << std::endl;
    return 1;
  }
  auto ran = parse_command_line(arguments);
  if (!ran) {
    std::cerr << terminal_texts().translate(ran.error()) << std::endl;
    // An argument it does not know is named on a line of its own, with where to find the options.
    if (const auto unknown = unknown_argument(arguments)) {
      std::cerr << terminal_texts().translate(unknown_argument_line(*unknown)) << std::endl;
    }
    return 1;
  }
  if (*ran) return 0;
  return run_window_app(std::make_shared<SystemNeighbours>());
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void end_program(int exit_code) {
  // The bridge's token is good only while the launcher runs: its file goes first.
  launcher_bridge_publication().withdraw();
  // The process ends here as a whole: threads that still run (the core, a game's output readers
  // left behind) end with it, and no static object is torn down under them.
  std::cout.flush();
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  // _Exit skips the leak check a sanitizer build makes when a program returns: it is made here,
  // and a leak ends the program with the sanitizer's error instead of its own code.
  __lsan_do_leak_check();
#endif
  std::_Exit(exit_code);
}

}  // namespace zenvar

#pragma once

// The window's half of the program lives in a module of its own, installed in the launcher's folder
// of the library folder (beside the executable in a build folder) and opened with dlopen when the window opens: GTK 3, WebKitGTK 4.1 and the libraries only they
// need are mapped and relocated then, never in the command-line modes. The module gives one table
// of the operations of web_view_window.h; web_view_module_loader.cpp opens it and forwards to it.

#include <functional>
#include <memory>

#include "foundation/error.h"
#include "platform/web_view_window.h"

namespace zenvar::platform {

struct WebViewModule {
  bool (*connect_to_desktop)();  // false when there is no display
  int (*run_event_loop)(std::function<void()> ready);
  void (*quit_event_loop)(int exit_code);
  // Runs `readable` on the event loop, ahead of its other work, whenever the descriptor can be read.
  void (*watch_readable)(int descriptor, std::function<void()> readable);
  void (*on_display_lost)(std::function<void(std::string_view display)> lost);
  void (*on_fatal_window_error)(std::function<void(std::string_view message)> failed);
  void (*post_to_event_loop)(std::function<void()> task);
  std::unique_ptr<WebViewWindow> (*open_web_view_window)(const WebViewWindowSettings& settings,
                                                          WebViewDelegate& delegate);
  // Only in the test-hooks module (null elsewhere): lets WebKit's WebDriver drive the window.
  void (*allow_automation)();
};

// The module's one exported function: extern "C" const WebViewModule* zenvar_web_view_module().
inline constexpr const char* kWebViewModuleEntry = "zenvar_web_view_module";

// Opens the module from its installed folder or from beside the executable the first time, from any thread; later calls
// give the same answer.
Result<const WebViewModule*> web_view_module();

// The module's file name; the test-hooks executable opens its own module,
// which holds the automation. Defined by web_view_module_name.cpp and
// web_view_module_name_test_hooks.cpp.
const char* web_view_module_file_name();

}  // namespace zenvar::platform

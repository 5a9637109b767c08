// The program's side of the window module: web_view_window.h's operations, forwarded to the
// module opened when the window first needs it: from the launcher's own folder of the library
// folder when installed (lib/zenvarlauncher/ beside bin/), else from beside the executable (a
// build folder).

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "foundation/startup_marks.h"
#include "platform/linux/web_view_module.h"
#include "platform/session_bus.h"
#include "platform/termination_watch.h"

namespace zenvar::platform {
namespace {

constexpr const char* kModuleNotOpenedText = "Pencere modülü yüklenemedi";

std::string dynamic_loader_error() {
  const char* text = ::dlerror();
  return text == nullptr ? "dlopen" : text;
}

Result<const WebViewModule*> open_module() {
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) return fail(kModuleNotOpenedText, Error::from_error_code(failure));
  const std::filesystem::path installed =
      program.parent_path() / ZENVAR_WINDOW_MODULE_FOLDER_FROM_PROGRAM / web_view_module_file_name();
  const std::filesystem::path beside = program.parent_path() / web_view_module_file_name();
  // When neither is there, the loader's error names the installed place.
  std::error_code unreadable;  // a place that cannot be looked at counts as empty
  const bool only_beside =
      !std::filesystem::exists(installed, unreadable) && std::filesystem::exists(beside, unreadable);
  const std::filesystem::path& module = only_beside ? beside : installed;
  // Never closed: the window's libraries stay for the life of the process once they are in.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return fail(kModuleNotOpenedText, Error(dynamic_loader_error()));
  auto* entry = reinterpret_cast<const WebViewModule* (*)()>(::dlsym(handle, kWebViewModuleEntry));
  if (entry == nullptr) return fail(kModuleNotOpenedText, Error(dynamic_loader_error()));
  mark_startup("window-module-loaded");
  return entry();
}

// Only called once the window is open, or on its way there: the module is in by then.
const WebViewModule& module() { return **web_view_module(); }

}  // namespace

Result<const WebViewModule*> web_view_module() {
  static const Result<const WebViewModule*> opened = open_module();
  return opened;
}

Status connect_to_desktop() {
  auto opened = web_view_module();
  if (!opened) return std::unexpected(opened.error());
  // Without a session bus, GTK's settings backend (dconf) would have GLib start one through
  // dbus-launch on a thread of its own, while WebKit starts its processes on the main thread;
  // those inherit the pipes of that dbus-launch, which then never reach their end, and GLib's
  // wait for them holds every later use of the bus, the window's start among them, for good.
  // Settings kept in memory need no bus. Set before any other thread runs; a backend the user
  // chose stays.
  if (!session_bus_usable()) ::setenv("GSETTINGS_BACKEND", "memory", 0);
  if (!(*opened)->connect_to_desktop()) return fail("Masaüstü ekranına bağlanılamadı");
  return {};
}

int run_event_loop(std::function<void()> ready) {
  const int exit_code = module().run_event_loop(std::move(ready));
  termination_loop_ended();
  return exit_code;
}

void quit_event_loop(int exit_code) { module().quit_event_loop(exit_code); }

Status on_termination_request(std::function<void()> requested, ForcedEndStep before_forced_end) {
  auto requests = start_termination_watch({.patience = termination_patience(), .before_forced_end = before_forced_end});
  if (!requests) return std::unexpected(requests.error());
  module().watch_readable(*requests, [requested = std::move(requested)] {
    if (take_termination_requests() > 0) requested();
  });
  return {};
}

void on_display_lost(std::function<void(std::string_view display)> lost) { module().on_display_lost(std::move(lost)); }

void on_fatal_window_error(std::function<void(std::string_view message)> failed) {
  module().on_fatal_window_error(std::move(failed));
}

void post_to_event_loop(std::function<void()> task) { module().post_to_event_loop(std::move(task)); }

Result<std::unique_ptr<WebViewWindow>> open_web_view_window(const WebViewWindowSettings& settings,
                                                             WebViewDelegate& delegate) {
  return module().open_web_view_window(settings, delegate);
}

}  // namespace zenvar::platform

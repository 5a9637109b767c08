#pragma once

// An error the window's libraries cannot go on from (GLib's g_error, which GTK and WebKit call for
// one; WebKit does when a web process it has just started dies before it told its process id):
// GLib ends the process right after the message, with SIGTRAP. The program's ending gets its turn
// in between.

#include <functional>
#include <string_view>

namespace zenvar::platform {

// Before GTK starts: every log message of the process is written as GLib writes it by default;
// a fatal error's then calls the function given to on_fatal_toolkit_error with its text, once,
// before the process ends.
void watch_fatal_toolkit_errors();

// What runs before a fatal error ends the process, on whichever thread met it, in the middle of
// the library's own work: it must not touch the window, and it cannot keep the process alive. Set
// before the event loop runs.
void on_fatal_toolkit_error(std::function<void(std::string_view message)> failed);

}  // namespace zenvar::platform

#pragma once

// The window's display, when it is an X server, going away (a desktop session's end, a virtual
// display killed): GDK's own handling exits with 1 at once, saying nothing. In its own file: Xlib's
// headers define names (Status, None, Bool) that the program's own headers use.

#include <functional>
#include <string_view>

namespace zenvar::platform {

// Once GTK has connected to its display: a lost connection to the X server, on any X connection
// of the process, calls the function given to on_x_display_lost with the display's name, in place
// of GDK's handling. Nothing for a display of another kind (Wayland's are GDK's to handle).
void watch_x_display_loss();

// The function that ends the process when the display is lost; it must not return (if it does,
// the process exits with 1). Set before the event loop runs.
void on_x_display_lost(std::function<void(std::string_view display)> lost);

}  // namespace zenvar::platform

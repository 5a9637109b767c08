#include "platform/linux/x_display_loss.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <utility>

namespace zenvar::platform {
namespace {

// Set before the event loop runs; read by whichever thread meets the loss.
std::function<void(std::string_view)>* display_lost = nullptr;

// Returning from Xlib's handler would let GDK go on with a display that answers nothing, and it
// aborts at its next reply: the program's ending runs here instead, and the process ends within
// it.
int end_at_display_loss(Display* display) {
  static std::atomic<bool> ending{false};
  // Another thread that met the same loss is ending the process already.
  if (ending.exchange(true)) {
    for (;;) ::pause();
  }
  if (display_lost != nullptr) (*display_lost)(DisplayString(display));
  std::_Exit(1);
}

}  // namespace

void watch_x_display_loss() {
  // GDK set its own handler as it connected; this one replaces it for every X connection.
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(end_at_display_loss);
}

void on_x_display_lost(std::function<void(std::string_view)> lost) {
  // Lives as long as the process.
  display_lost = new std::function<void(std::string_view)>(std::move(lost));
}

}  // namespace zenvar::platform

#pragma once

namespace zenvar::platform {

// Whether the desktop's session bus can be reached without starting one. GLib looks for the bus in
// DBUS_SESSION_BUS_ADDRESS, then at the user's bus socket in XDG_RUNTIME_DIR, and else starts a
// bus of its own through dbus-launch, which blocks for seconds and leaves a stray bus behind; an
// address that names the "autolaunch:" transport does the same, and an empty one names no bus.
// Every user of the session bus asks this first and does without the bus.
bool session_bus_usable();

}  // namespace zenvar::platform

#pragma once

namespace zenvar::platform {

// Whether the desktop's session bus can be reached without starting one: its address is in
// DBUS_SESSION_BUS_ADDRESS, or the user's bus socket is in XDG_RUNTIME_DIR. Without either, GLib
// would try to start a bus of its own through dbus-launch, which blocks for seconds and leaves a
// stray bus behind; every user of the session bus asks this first and does without the bus.
bool session_bus_usable();

}  // namespace zenvar::platform

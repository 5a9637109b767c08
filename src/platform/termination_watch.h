#pragma once

// The requests from outside to end the process (Linux: SIGTERM, SIGINT and SIGHUP, as a desktop
// session that ends, a kill, or a terminal's Ctrl+C or hang-up send them) for a program that ends
// its own way on an event loop: each request is handed to the loop, and none ends the process by
// itself. A desktop sends SIGHUP right after SIGTERM, and that pair must not cut the loop's
// ending short. A loop that is stuck would otherwise never end, however often it is asked: the
// process is ended by force when the loop has not ended within the patience after the first
// request, or at the third request. The window's event loop takes these requests through
// web_view_window.h's on_termination_request, which starts this watch.

#include <chrono>

#include "foundation/error.h"

namespace zenvar::platform {

// What must still be done when the process is ended by force. It runs on a thread of the watch's
// own while any other thread may be stuck anywhere, holding any lock (the allocator's included):
// only async-signal-safe calls, nothing allocated, no lock taken.
using ForcedEndStep = void (*)() noexcept;

struct TerminationWatchSettings {
  // How long the loop may take, from the first request, to end.
  std::chrono::milliseconds patience{0};
  ForcedEndStep before_forced_end = nullptr;
};

// A few seconds: far more than an event loop that runs needs to end, short enough for a player
// who waits at a stuck window.
inline constexpr std::chrono::seconds kTerminationPatience{5};

// The launcher's patience, kTerminationPatience. Chosen when an executable is linked
// (linux/termination_patience.cpp); the test executables take another one from
// ZENVARLAUNCHER_TEST_TERMINATION_PATIENCE_MS when that is set, so that a test can tell the third
// request's forced end from the patience's (linux/termination_patience_test_hooks.cpp).
std::chrono::milliseconds termination_patience();

// From now on, every request to end the process makes the returned descriptor readable (for the
// event loop to watch) in place of ending the process. A forced end runs `before_forced_end`,
// says so on standard error and ends the process as the last request would have ended it without
// the watch (killed by that signal). Once per process; fails only when the system has no room
// for the watch's descriptors or thread.
Result<int> start_termination_watch(TerminationWatchSettings settings);

// The number of requests that came since the last call; empties the descriptor.
int take_termination_requests();

// The event loop has ended: the process is on its way out, the patience no longer runs out (a
// slow end, such as a sanitizer's leak check, is not cut short); a third request still ends it
// at once.
void termination_loop_ended();

}  // namespace zenvar::platform

#pragma once

// Watching a process that is not our child, by its id: one that has ended is gone or, where
// nothing collects it, a zombie.

#include <sys/types.h>

#include <chrono>

namespace zenvar::testing {

bool process_runs(pid_t pid);

// Waits, up to `limit`, for the process to stop running; false when it still runs.
bool stops_running(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Whether the process has a handler of its own for the signal (its SigCgt mask); false when it is
// gone. A handler that puts the default action back once it has run shows by this that it ran.
bool catches_signal(pid_t pid, int signal);

}  // namespace zenvar::testing

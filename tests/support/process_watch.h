#pragma once

// Watching a process that is not our child, by its id: one that has ended is gone or, where
// nothing collects it, a zombie.

#include <sys/types.h>

#include <chrono>

namespace zenvar::testing {

bool process_runs(pid_t pid);

// Waits, up to `limit`, for the process to stop running; false when it still runs.
bool stops_running(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace zenvar::testing

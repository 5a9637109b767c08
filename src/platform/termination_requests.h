#pragma once

// A request to end the process from outside (a terminal's Ctrl+C, a service manager's or a
// script's SIGTERM) taken as a cancel: while a guard lives, such a request sets the given flag
// instead of ending the process, so the running operation stops the way a cancel stops it and
// cleans up after itself. A second request ends the process at once, as it would have without
// the guard. For the command-line modes, which run one operation on the main thread; the window
// takes such requests on its event loop (web_view_window.h).

#include <atomic>

namespace zenvar::platform {

class CancelOnTermination {
 public:
  // `cancel` must outlive the guard. Only one guard lives at a time.
  explicit CancelOnTermination(std::atomic<bool>& cancel);
  // Puts back what the process did on such a request before.
  ~CancelOnTermination();

  CancelOnTermination(const CancelOnTermination&) = delete;
  CancelOnTermination& operator=(const CancelOnTermination&) = delete;
};

}  // namespace zenvar::platform

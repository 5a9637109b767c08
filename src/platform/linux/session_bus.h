#pragma once

// The desktop's session bus (D-Bus) as the launcher's services reach it: only where a bus
// already runs, never starting one, and never waiting on it past a deadline.

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/session_bus.h"

namespace zenvar::platform {

// Cancels the calls made under it once the deadline has passed, so a bus or service that never
// answers (or a prompt that nobody sees) cannot hold its caller. Every call of one operation
// shares one deadline.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds limit);
  ~Deadline();
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  GCancellable* cancellable() const { return cancellable_.get(); }
  bool passed() const;

 private:
  struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
  };
  std::unique_ptr<GCancellable, ObjectUnref> cancellable_;
  mutable std::mutex mutex_;
  std::condition_variable_any woken_;
  bool passed_ = false;
  std::jthread timer_;  // last: it starts once everything it uses exists
};

}  // namespace zenvar::platform

#pragma once

// The core thread: it owns the App, answers requests one at a time in queue order, applies what
// the jobs reported after every turn, and pushes each batch of events, then one snapshot, to the
// window; the first turn pushes a snapshot in any case, the state as read at the start. It sleeps until a request or a job's event arrives: the core has no timer of its own,
// so an idle launcher's core never wakes.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/app.h"
#include "core/core_queue.h"
#include "core/neighbours.h"
#include "foundation/event_emitter.h"

namespace zenvar {

inline constexpr std::string_view kCoreEventName = "zenvarlauncher://core-event";

class CoreLoop {
 public:
  CoreLoop(CoreQueueReceiver receiver, EventEmitter& emitter, App app);

  // One turn: waits up to `wait` (without one, for as long as it takes) for a request or a job's
  // event, answers the request, runs the tick and emits what was queued (the first turn at least
  // the snapshot). False once the queue is
  // closed; the cancel flag is raised then, so that running jobs stop at their next check.
  bool turn(std::optional<std::chrono::milliseconds> wait = std::nullopt);

  App& app() { return app_; }

 private:
  void emit_pending();

  CoreQueueReceiver receiver_;
  EventEmitter& emitter_;
  App app_;
  std::uint64_t sequence_ = 0;
  bool state_sent_ = false;
};

// Runs on the core thread once the App is built, only when it holds the data folder's lock, before
// the first request is answered.
using InstanceLocked = std::function<void()>;
// Runs there instead when the lock was refused in a way the window shows in place of the
// interface (another launcher holds the folder, its file system has no file locks), with the
// refusal's text.
using InstanceRefused = std::function<void(std::string_view refusal)>;

// The core thread's body: builds the App, then turns until the queue closes.
void run_core(CoreQueueReceiver receiver, std::shared_ptr<EventEmitter> emitter, std::filesystem::path data_dir,
              std::shared_ptr<CoreNeighbours> neighbours, InstanceLocked on_locked = {},
              InstanceRefused on_refused = {});

// Makes the 32-slot queue and starts the core thread detached; the returned service is the only
// sender, so the core ends when it is dropped. Fails only when the system refuses the thread.
Result<CoreService> start_core(std::shared_ptr<EventEmitter> emitter, std::filesystem::path data_dir,
                               std::shared_ptr<CoreNeighbours> neighbours, InstanceLocked on_locked = {},
                               InstanceRefused on_refused = {});

}  // namespace zenvar

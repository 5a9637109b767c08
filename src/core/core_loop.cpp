#include "core/core_loop.h"

#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "core/actions.h"
#include "core/handle_command.h"
#include "core/progress.h"
#include "foundation/startup_marks.h"

namespace zenvar {

CoreLoop::CoreLoop(CoreQueueReceiver receiver, EventEmitter& emitter, App app)
    : receiver_(std::move(receiver)), emitter_(emitter), app_(std::move(app)) {
  // What load_app's jobs sent before this is drained by the first tick; what comes later wakes
  // the wait.
  app_.event_receiver.wake_on_send(receiver_.waker());
}

bool CoreLoop::turn(std::optional<std::chrono::milliseconds> wait) {
  auto received = wait ? receiver_.receive_for(*wait) : receiver_.receive();
  if (std::holds_alternative<CoreQueueReceiver::Closed>(received)) {
    app_.cancel_flag->store(true);
    return false;
  }
  if (auto* request = std::get_if<CoreRequest>(&received)) {
    // A caller that stopped waiting loses only its answer.
    (void)std::move(request->reply).send(handle_command(app_, std::move(request->command)));
  }
  // Every event sent before this point is drained by the tick below; one sent after it wakes
  // the next wait. Events the request itself sent do not cost an empty turn.
  receiver_.clear_wake();
  handle_action(app_, action::Tick{});
  // The first turn sends the state as read at the start, events or not: the window has it before
  // the page asks.
  if (!app_.pending_events.empty() || !state_sent_) emit_pending();
  return true;
}

void CoreLoop::emit_pending() {
  auto events = std::exchange(app_.pending_events, {});
  for (auto& event : events) {
    CoreEventMessage message{++sequence_, std::move(event), std::nullopt};
    message.progress = progress_from_status(message.event);
    // A window that is gone, or an event that cannot be written, costs this emission only.
    if (auto payload = serialize_core_event(message)) emitter_.emit(kCoreEventName, std::move(*payload));
  }
  if (auto snapshot = serialize_app_state(build_snapshot(app_))) emitter_.emit(kStateEventName, std::move(*snapshot));
  state_sent_ = true;
}

void run_core(CoreQueueReceiver receiver, std::shared_ptr<EventEmitter> emitter, std::filesystem::path data_dir,
              std::shared_ptr<CoreNeighbours> neighbours, InstanceLocked on_locked, InstanceRefused on_refused) {
  CoreLoop loop(std::move(receiver), *emitter, load_app(data_dir, *neighbours));
  mark_startup("records-read");
  if (loop.app().instance_lock && on_locked) on_locked();
  // A refused launcher's status is the refusal, whatever its records say.
  if (loop.app().lock_refusal && on_refused) on_refused(loop.app().status);
  // The first turn does not wait: it emits what load_app queued and what its jobs sent so far.
  if (!loop.turn(std::chrono::milliseconds(0))) return;
  while (loop.turn()) {
  }
}

Result<CoreService> start_core(std::shared_ptr<EventEmitter> emitter, std::filesystem::path data_dir,
                               std::shared_ptr<CoreNeighbours> neighbours, InstanceLocked on_locked,
                               InstanceRefused on_refused) {
  auto [service, receiver] = make_core_queue();
  try {
    std::thread(run_core, std::move(receiver), std::move(emitter), std::move(data_dir), std::move(neighbours),
                std::move(on_locked), std::move(on_refused))
        .detach();
  } catch (const std::system_error& error) {
    return std::unexpected(Error("Çekirdek iş parçacığı başlatılamadı", Error(error.what())));
  }
  return std::move(service);
}

}  // namespace zenvar

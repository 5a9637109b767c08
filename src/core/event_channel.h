#pragma once

// The unbounded many-senders, one-receiver channel through which job threads report to the core,
// and the two handles every job shares with the core: the cancel flag and a share of the
// single-instance lock.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/file_ops.h"
#include "records/core_event.h"

namespace zenvar {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;
inline CancelFlag make_cancel_flag() { return std::make_shared<std::atomic<bool>>(false); }

// launcher.lock stays locked while any share of it lives.
using LockShare = std::shared_ptr<const platform::FileLock>;

// An event as the core receives it: with the number of the job that sent it, none when its sender
// belongs to no job.
struct JobEvent {
  Event event;
  std::optional<std::uint64_t> job;
};

namespace event_channel_detail {
struct Queue {
  std::mutex mutex;
  std::deque<JobEvent> events;
  bool receiver_gone = false;
  std::function<void()> wake;  // called after every event sent, when set
};
}  // namespace event_channel_detail

class EventSender {
 public:
  explicit EventSender(std::shared_ptr<event_channel_detail::Queue> queue) : queue_(std::move(queue)) {}

  // The same channel, every event sent through it marked as the given job's.
  EventSender for_job(std::uint64_t number) const {
    EventSender sender(queue_);
    sender.job_ = number;
    return sender;
  }

  // Never blocks; false once the receiving side is gone (the core has ended).
  bool send(Event event) const {
    std::lock_guard lock(queue_->mutex);
    if (queue_->receiver_gone) return false;
    queue_->events.push_back(JobEvent{std::move(event), job_});
    if (queue_->wake) queue_->wake();
    return true;
  }

 private:
  std::shared_ptr<event_channel_detail::Queue> queue_;
  std::optional<std::uint64_t> job_;
};

class EventReceiver {
 public:
  explicit EventReceiver(std::shared_ptr<event_channel_detail::Queue> queue) : queue_(std::move(queue)) {}
  EventReceiver(EventReceiver&&) noexcept = default;
  EventReceiver& operator=(EventReceiver&&) noexcept = default;
  EventReceiver(const EventReceiver&) = delete;
  EventReceiver& operator=(const EventReceiver&) = delete;
  ~EventReceiver() {
    if (!queue_) return;
    std::lock_guard lock(queue_->mutex);
    queue_->receiver_gone = true;
    queue_->events.clear();
  }

  // From now on every event sent also calls `wake`, so that the receiver can sleep until one
  // arrives instead of looking for them on a timer.
  void wake_on_send(std::function<void()> wake) {
    std::lock_guard lock(queue_->mutex);
    queue_->wake = std::move(wake);
  }

  // The oldest waiting event with the number of its job, without waiting.
  std::optional<JobEvent> try_receive_with_job() {
    std::lock_guard lock(queue_->mutex);
    if (queue_->events.empty()) return std::nullopt;
    JobEvent event = std::move(queue_->events.front());
    queue_->events.pop_front();
    return event;
  }

  // The oldest waiting event, without waiting.
  std::optional<Event> try_receive() {
    auto received = try_receive_with_job();
    if (!received) return std::nullopt;
    return std::move(received->event);
  }

 private:
  std::shared_ptr<event_channel_detail::Queue> queue_;
};

inline std::pair<EventSender, EventReceiver> make_event_channel() {
  auto queue = std::make_shared<event_channel_detail::Queue>();
  return {EventSender(queue), EventReceiver(queue)};
}

}  // namespace zenvar

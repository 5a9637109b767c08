/*
 * Carries commands from other threads to the core thread through one mutex-guarded queue that both
 * ends share. core_request pairs a command with a one-shot reply and try_send enqueues it or
 * refuses at once; the receiver sleeps on the condition variable until a request, a wake or the
 * loss of the last sender. Each end records its own departure in the shared state, which is how
 * the other learns of it.
 */
#include "core/core_queue.h"

#include <utility>

namespace zenvar {

namespace core_queue_detail {
struct Queue {
  explicit Queue(std::size_t capacity) : capacity(capacity) {}
  const std::size_t capacity;
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<CoreRequest> requests;
  std::size_t senders = 0;
  bool receiver_gone = false;
  // Stays set until clear_wake(), so a wake that comes while nobody is waiting is not lost.
  bool woken = false;

  // Must cover every case in which take() has something to report; one left out here would leave
  // receive() asleep.
  bool ready() const { return !requests.empty() || woken || senders == 0; }

  // Call with the mutex held. Requests go first and leave `woken` set. Closed comes last, so
  // requests queued before the final sender left are still delivered.
  CoreQueueReceiver::Received take() {
    if (!requests.empty()) {
      CoreRequest request = std::move(requests.front());
      requests.pop_front();
      return request;
    }
    if (woken) return CoreQueueReceiver::Woken{};
    if (senders == 0) return CoreQueueReceiver::Closed{};
    return CoreQueueReceiver::TimedOut{};
  }
};
}  // namespace core_queue_detail

CoreQueueReceiver::CoreQueueReceiver(std::shared_ptr<core_queue_detail::Queue> queue) : queue_(std::move(queue)) {}

CoreQueueReceiver::~CoreQueueReceiver() {
  if (!queue_) return;
  // Declared outside the locked block, so the requests are destroyed after the mutex is released
  // and nothing their reply channels trigger runs under it.
  std::deque<CoreRequest> abandoned;
  {
    std::lock_guard lock(queue_->mutex);
    queue_->receiver_gone = true;
    abandoned.swap(queue_->requests);
  }
  // Dropping the requests drops their reply channels: their callers hear that the core ended.
}

CoreQueueReceiver::Received CoreQueueReceiver::receive_for(std::chrono::milliseconds limit) {
  std::unique_lock lock(queue_->mutex);
  queue_->arrived.wait_for(lock, limit, [&] { return queue_->ready(); });
  return queue_->take();
}

CoreQueueReceiver::Received CoreQueueReceiver::receive() {
  std::unique_lock lock(queue_->mutex);
  queue_->arrived.wait(lock, [&] { return queue_->ready(); });
  return queue_->take();
}

std::function<void()> CoreQueueReceiver::waker() const {
  // The captured pointer keeps the queue alive, so the waker may be called even after the receiver
  // is gone.
  return [queue = queue_] {
    std::lock_guard lock(queue->mutex);
    queue->woken = true;
    queue->arrived.notify_one();
  };
}

void CoreQueueReceiver::clear_wake() {
  std::lock_guard lock(queue_->mutex);
  queue_->woken = false;
}

CoreService::CoreService(std::shared_ptr<core_queue_detail::Queue> queue) : queue_(std::move(queue)) {
  std::lock_guard lock(queue_->mutex);
  ++queue_->senders;
}

CoreService::~CoreService() {
  // A moved-from service holds no queue and must not be counted out; the move left the count as it
  // was.
  if (!queue_) return;
  std::lock_guard lock(queue_->mutex);
  --queue_->senders;
  queue_->arrived.notify_all();
}

std::expected<void, CoreService::Refusal> CoreService::try_send(CoreRequest request) const {
  std::lock_guard lock(queue_->mutex);
  // Checked before the capacity, so a queue that is both full and abandoned reports Closed. With a
  // capacity of 32, the 33rd waiting request is Full.
  if (queue_->receiver_gone) return std::unexpected(Refusal::Closed);
  if (queue_->requests.size() >= queue_->capacity) return std::unexpected(Refusal::Full);
  queue_->requests.push_back(std::move(request));
  queue_->arrived.notify_one();
  return {};
}

std::pair<CoreService, CoreQueueReceiver> make_core_queue(std::size_t capacity) {
  auto queue = std::make_shared<core_queue_detail::Queue>(capacity);
  // The service counts itself in, so `senders` is 1 before anyone can receive; at 0 the first wait
  // would report Closed.
  return {CoreService(queue), CoreQueueReceiver(queue)};
}

PendingReply::PendingReply(CoreResult immediate) : immediate_(std::move(immediate)) {}
PendingReply::PendingReply(OneShotReceiver<CoreResult> receiver) : receiver_(std::move(receiver)) {}

CoreResult PendingReply::wait() {
  // Moves the answer out, so wait() is good for one call.
  if (immediate_) return std::move(*immediate_);
  if (auto value = receiver_->wait()) return std::move(*value);
  return std::unexpected(std::string(kCoreVanishedText));
}

bool PendingReply::wake_when_settled(std::move_only_function<void()> wake) {
  if (immediate_) return false;
  return receiver_->wake_when_settled(std::move(wake));
}

PendingReply core_request(const CoreService& service, Command command) {
  auto [sender, receiver] = make_one_shot<CoreResult>();
  auto sent = service.try_send(CoreRequest{std::move(command), std::move(sender)});
  if (!sent) {
    const auto text = sent.error() == CoreService::Refusal::Full ? kQueueFullText : kCoreClosedText;
    return PendingReply(CoreResult(std::unexpected(std::string(text))));
  }
  return PendingReply(std::move(receiver));
}

// Must not be called on the core thread: that thread gives the answer, so it would wait for itself
// forever.
CoreResult core_request_blocking(const CoreService& service, Command command) {
  return core_request(service, std::move(command)).wait();
}

}  // namespace zenvar

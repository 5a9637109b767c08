#pragma once

// The one way into the core: a bounded queue of commands, each with a one-shot reply. Sending
// never waits for room; a full or closed queue is answered at once.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "core/command.h"
#include "core/one_shot.h"
#include "records/snapshot.h"

namespace zenvar {

inline constexpr std::size_t kCoreQueueCapacity = 32;

inline constexpr std::string_view kQueueFullText = "Komut kuyruğu dolu.";
inline constexpr std::string_view kCoreClosedText = "Çekirdek kapalı.";
inline constexpr std::string_view kCoreVanishedText = "Çekirdek yanıt vermeden kapandı.";

// The core's answer: the state snapshot (with news for get_news), or one Turkish error text.
using CoreReply = StateReply;
using CoreResult = std::expected<CoreReply, std::string>;

struct CoreRequest {
  Command command;
  OneShotSender<CoreResult> reply;
};

namespace core_queue_detail {
struct Queue;
}

// The receiving side, held by the core thread alone.
class CoreQueueReceiver {
 public:
  struct TimedOut {};
  // A waker was called: something besides a request wants the core's attention.
  struct Woken {};
  struct Closed {};
  using Received = std::variant<CoreRequest, TimedOut, Woken, Closed>;

  explicit CoreQueueReceiver(std::shared_ptr<core_queue_detail::Queue> queue);
  CoreQueueReceiver(CoreQueueReceiver&&) noexcept = default;
  CoreQueueReceiver& operator=(CoreQueueReceiver&&) = delete;
  ~CoreQueueReceiver();

  // Waits at most `limit` on a monotonic clock (without one, until something arrives). A request
  // comes first, then a call of the waker since clear_wake(). Closed once every sender has gone
  // and nothing is left in the queue.
  Received receive_for(std::chrono::milliseconds limit);
  Received receive();

  // Makes the current or next wait return Woken, from any thread, for as long as the queue lives.
  std::function<void()> waker() const;
  // Forgets earlier calls of the waker: whoever calls it after this is heard by the next wait.
  void clear_wake();

 private:
  std::shared_ptr<core_queue_detail::Queue> queue_;
};

// The handle of the core queue: its sending side and nothing else.
class CoreService {
 public:
  explicit CoreService(std::shared_ptr<core_queue_detail::Queue> queue);
  CoreService(CoreService&&) noexcept = default;
  CoreService& operator=(CoreService&&) = delete;
  CoreService(const CoreService&) = delete;
  CoreService& operator=(const CoreService&) = delete;
  ~CoreService();

  // Enqueues without waiting; the request comes back when the queue is full or closed.
  enum class Refusal { Full, Closed };
  std::expected<void, Refusal> try_send(CoreRequest request) const;

 private:
  std::shared_ptr<core_queue_detail::Queue> queue_;
};

std::pair<CoreService, CoreQueueReceiver> make_core_queue(std::size_t capacity = kCoreQueueCapacity);

// A request on its way: wait() gives the core's answer, or "Çekirdek yanıt vermeden kapandı."
// when the core dropped the request unanswered. Dropping it abandons the answer only.
class PendingReply {
 public:
  explicit PendingReply(CoreResult immediate);
  explicit PendingReply(OneShotReceiver<CoreResult> receiver);
  CoreResult wait();
  // For a task that suspends instead of blocking: true when `wake` will run (on the thread that
  // settles the reply) once wait() no longer blocks; false, and `wake` dropped, when it already
  // does not.
  bool wake_when_settled(std::move_only_function<void()> wake);

 private:
  std::optional<CoreResult> immediate_;
  std::optional<OneShotReceiver<CoreResult>> receiver_;
};

// Sends without waiting for room; "Komut kuyruğu dolu." or "Çekirdek kapalı." at once.
PendingReply core_request(const CoreService& service, Command command);
// The same, for plain threads that block until the answer arrives.
CoreResult core_request_blocking(const CoreService& service, Command command);

}  // namespace zenvar

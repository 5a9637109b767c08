#pragma once

// A channel for exactly one value between two threads. The receiver learns whether the value
// came or the sender was dropped without one, so a caller never waits for an answer that can no
// longer arrive. Instead of blocking, a receiver may leave a wake-up that the sender runs once
// the channel has settled, so a suspended task can be resumed by whoever settles it.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zenvar {

namespace one_shot_detail {
template <typename T>
struct Slot {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<T> value;
  bool sender_gone = false;
  bool receiver_gone = false;
  std::move_only_function<void()> wake;  // run once, outside the lock, when the sender settles
};
}  // namespace one_shot_detail

template <typename T>
class OneShotSender {
 public:
  explicit OneShotSender(std::shared_ptr<one_shot_detail::Slot<T>> slot) : slot_(std::move(slot)) {}
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& other) noexcept {
    if (this != &other) {
      close();
      slot_ = std::move(other.slot_);
    }
    return *this;
  }
  OneShotSender(const OneShotSender&) = delete;
  OneShotSender& operator=(const OneShotSender&) = delete;
  ~OneShotSender() { close(); }

  // False when the receiver has gone; the value is dropped then. A sender sends once.
  bool send(T value) && {
    auto slot = std::move(slot_);
    if (!slot) return false;
    std::move_only_function<void()> wake;
    {
      std::lock_guard lock(slot->mutex);
      slot->sender_gone = true;
      if (slot->receiver_gone) return false;
      slot->value.emplace(std::move(value));
      slot->changed.notify_all();
      wake = std::move(slot->wake);
    }
    if (wake) wake();
    return true;
  }

 private:
  void close() {
    if (!slot_) return;
    std::move_only_function<void()> wake;
    {
      std::lock_guard lock(slot_->mutex);
      slot_->sender_gone = true;
      slot_->changed.notify_all();
      wake = std::move(slot_->wake);
    }
    slot_.reset();
    if (wake) wake();
  }
  std::shared_ptr<one_shot_detail::Slot<T>> slot_;
};

template <typename T>
class OneShotReceiver {
 public:
  explicit OneShotReceiver(std::shared_ptr<one_shot_detail::Slot<T>> slot) : slot_(std::move(slot)) {}
  OneShotReceiver(OneShotReceiver&&) noexcept = default;
  OneShotReceiver& operator=(OneShotReceiver&&) noexcept = default;
  OneShotReceiver(const OneShotReceiver&) = delete;
  OneShotReceiver& operator=(const OneShotReceiver&) = delete;
  ~OneShotReceiver() {
    if (!slot_) return;
    std::lock_guard lock(slot_->mutex);
    slot_->receiver_gone = true;
  }

  // Leaves `wake` to be run by the sender once it has sent or been dropped, and gives true;
  // gives false (and drops `wake`) when that has happened already. At most one wake-up.
  bool wake_when_settled(std::move_only_function<void()> wake) {
    std::lock_guard lock(slot_->mutex);
    if (slot_->value.has_value() || slot_->sender_gone) return false;
    slot_->wake = std::move(wake);
    return true;
  }

  // Waits without a limit; nothing when the sender was dropped without a value.
  std::optional<T> wait() {
    std::unique_lock lock(slot_->mutex);
    slot_->changed.wait(lock, [&] { return slot_->value.has_value() || slot_->sender_gone; });
    return std::exchange(slot_->value, std::nullopt);
  }

 private:
  std::shared_ptr<one_shot_detail::Slot<T>> slot_;
};

template <typename T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot() {
  auto slot = std::make_shared<one_shot_detail::Slot<T>>();
  return {OneShotSender<T>(slot), OneShotReceiver<T>(slot)};
}

}  // namespace zenvar

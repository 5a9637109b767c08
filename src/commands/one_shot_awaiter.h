#pragma once

// `co_await await_one_shot(std::move(receiver))` inside a command task: the task waits, holding
// no worker, until the sender has sent its value or has been dropped without one (none then).

#include <coroutine>
#include <optional>
#include <stdexcept>
#include <utility>

#include "commands/task_runtime.h"
#include "core/one_shot.h"

namespace zenvar {

template <class T>
class OneShotAwaiter {
 public:
  explicit OneShotAwaiter(OneShotReceiver<T> receiver) : receiver_(std::move(receiver)) {}

  bool await_ready() const noexcept { return false; }

  bool await_suspend(std::coroutine_handle<> task) {
    TaskRuntime* runtime = TaskRuntime::current();
    if (runtime == nullptr) throw std::logic_error("await_one_shot awaited outside a command task");
    // Nothing may touch this awaiter once the wake-up is left: the sender may resume the task at once.
    return receiver_.wake_when_settled([runtime, task] { runtime->resume_later(task); });
  }

  std::optional<T> await_resume() { return receiver_.wait(); }

 private:
  OneShotReceiver<T> receiver_;
};

template <class T>
OneShotAwaiter<T> await_one_shot(OneShotReceiver<T> receiver) {
  return OneShotAwaiter<T>(std::move(receiver));
}

}  // namespace zenvar

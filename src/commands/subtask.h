#pragma once

// A piece of a command's work that several commands share and that itself waits for the core or
// for blocking jobs: a coroutine that the command's task `co_await`s for its value. It starts
// when awaited, runs on the awaiting task's worker and, when it ends, goes straight on with the
// awaiting task. Code of it that throws throws from the co_await.

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace zenvar {

template <class T>
class [[nodiscard]] Subtask {
 public:
  struct promise_type {
    Subtask get_return_object() { return Subtask(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct ResumeAwaiting {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> done) noexcept {
          return done.promise().awaiting;
        }
        void await_resume() noexcept {}
      };
      return ResumeAwaiting{};
    }
    void return_value(T value) { result.emplace(std::move(value)); }
    void unhandled_exception() { thrown = std::current_exception(); }

    std::coroutine_handle<> awaiting;
    std::optional<T> result;
    std::exception_ptr thrown;
  };

  Subtask(Subtask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Subtask& operator=(Subtask&&) = delete;
  ~Subtask() {
    if (handle_) handle_.destroy();
  }

  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().awaiting = awaiting;
    return handle_;
  }
  T await_resume() {
    promise_type& promise = handle_.promise();
    if (promise.thrown) std::rethrow_exception(promise.thrown);
    return std::move(*promise.result);
  }

 private:
  explicit Subtask(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

}  // namespace zenvar

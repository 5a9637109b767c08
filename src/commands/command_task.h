#pragma once

// An asynchronous command: a coroutine that reads its parameters, does its work (waiting for the
// core or for blocking jobs without holding a worker) and co_returns its CommandAnswer. The
// answer goes to the page's call exactly once: the returned one, or the runtime's description
// when the command's own code throws. A handler is a plain function taking its CommandCall by
// value (never a lambda coroutine, whose captures would not outlive its first suspension):
//
//   CommandTask player_skin(CommandCall call) {
//     Result<std::string> name = call.argument<std::string>("name");
//     if (!name) co_return answer_failure(name.error());
//     Result<std::optional<Skin>> skin = co_await run_blocking(fetch_skin, std::move(*name));
//     if (!skin) co_return answer_failure(skin.error());
//     co_return …;
//   }

#include <coroutine>
#include <cstdint>
#include <memory>
#include <utility>

#include "commands/command_answer.h"
#include "commands/invocation.h"
#include "commands/task_runtime.h"

namespace zenvar {

class [[nodiscard]] CommandTask {
 public:
  struct promise_type {
    CommandTask get_return_object() { return CommandTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
    // Nothing runs until the runtime starts the task.
    std::suspend_always initial_suspend() noexcept { return {}; }
    auto final_suspend() noexcept {
      struct Finish {
        bool await_ready() noexcept { return false; }
        void await_suspend(std::coroutine_handle<promise_type> task) noexcept {
          TaskRuntime* runtime = task.promise().runtime;
          task.destroy();
          runtime->task_ended();
        }
        void await_resume() noexcept {}
      };
      return Finish{};
    }
    void return_value(CommandAnswer answer) { deliver(std::move(answer)); }
    void unhandled_exception() { deliver(answer_failure(panic_error(id, std::current_exception()))); }
    void deliver(CommandAnswer answer);

    TaskRuntime* runtime = nullptr;
    std::unique_ptr<InvocationResolver> resolver;
    std::uint64_t id = 0;
  };

  CommandTask(CommandTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  CommandTask& operator=(CommandTask&&) = delete;
  ~CommandTask() {
    if (handle_) handle_.destroy();  // never started
  }

  // Hands the task to the runtime, which runs it on a worker; its answer goes to `resolver`.
  void start(TaskRuntime& runtime, std::unique_ptr<InvocationResolver> resolver) &&;

 private:
  explicit CommandTask(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

// Gives the answer to the page's call: a success's JSON, or a failure's message as a JSON string.
void deliver_answer(InvocationResolver& resolver, CommandAnswer answer);

}  // namespace zenvar

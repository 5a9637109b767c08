#pragma once

// An asynchronous command: a coroutine that reads its parameters, does its work (waiting for the
// core or for blocking jobs without holding a worker) and co_returns its answer, a reply of type
// R or a failure. The answer goes to the page's call exactly once: the returned one, written by
// R's writer, or the runtime's description when the command's own code throws. A handler is a
// plain function taking its call by value (never a lambda coroutine, whose captures would not
// outlive its first suspension):
//
//   CommandTask<std::optional<Skin>> player_skin(Call<PlayerSkinArguments> call) {
//     Result<PlayerSkinArguments> arguments = call.arguments();
//     if (!arguments) co_return answer_failure(arguments.error());
//     Result<std::optional<Skin>> skin = co_await run_blocking(fetch_skin, std::move(arguments->name));
//     if (!skin) co_return answer_failure(skin.error());
//     co_return std::move(*skin);
//   }

#include <coroutine>
#include <cstdint>
#include <memory>
#include <utility>

#include "commands/command_answer.h"
#include "commands/invocation.h"
#include "commands/task_runtime.h"

namespace zenvar {

// What every command task's promise holds: where its answer goes, and the runtime it runs on.
struct TaskPromise {
  // Nothing runs until the runtime starts the task.
  std::suspend_always initial_suspend() noexcept { return {}; }
  void unhandled_exception() { deliver(answer_failure(panic_error(id, std::current_exception()))); }
  void deliver(CommandAnswer answer);

  TaskRuntime* runtime = nullptr;
  std::unique_ptr<InvocationResolver> resolver;
  std::uint64_t id = 0;
};

template <class Promise>
struct TaskFinish {
  bool await_ready() noexcept { return false; }
  void await_suspend(std::coroutine_handle<Promise> task) noexcept {
    TaskRuntime* runtime = task.promise().runtime;
    task.destroy();
    runtime->task_ended();
  }
  void await_resume() noexcept {}
};

template <class R>
class [[nodiscard]] CommandTask {
 public:
  struct promise_type : TaskPromise {
    CommandTask get_return_object() { return CommandTask(std::coroutine_handle<promise_type>::from_promise(*this)); }
    TaskFinish<promise_type> final_suspend() noexcept { return {}; }
    void return_value(CommandReply<R> answer) { deliver(reply_text(answer)); }
  };

  CommandTask(CommandTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  CommandTask& operator=(CommandTask&&) = delete;
  ~CommandTask() {
    if (handle_) handle_.destroy();  // never started
  }

  // Hands the task to the runtime, which runs it on a worker; its answer goes to `resolver`.
  void start(TaskRuntime& runtime, std::unique_ptr<InvocationResolver> resolver) && {
    promise_type& promise = handle_.promise();
    promise.runtime = &runtime;
    promise.resolver = std::move(resolver);
    promise.id = runtime.next_task_id();
    runtime.start_task(std::exchange(handle_, {}));
  }

 private:
  explicit CommandTask(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

// Gives the answer to the page's call: a success's JSON, or a failure's message as a JSON string.
void deliver_answer(InvocationResolver& resolver, CommandAnswer answer);

}  // namespace zenvar

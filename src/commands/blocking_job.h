#pragma once

// `co_await run_blocking(job)` inside a command task: the job (network or long disk work) runs on
// the runtime's blocking pool while the task waits without holding a worker. The result is the
// job's own Result, or its value wrapped in one; a job that throws gives the runtime's
// description ("task <id> panicked with message <message>").

#include <coroutine>
#include <expected>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "commands/task_runtime.h"
#include "foundation/error.h"

namespace zenvar {

namespace blocking_detail {
template <class R>
struct Outcome {
  using type = Result<R>;
};
template <class T>
struct Outcome<Result<T>> {
  using type = Result<T>;
};
}  // namespace blocking_detail

template <class R>
class BlockingJob {
 public:
  using Outcome = typename blocking_detail::Outcome<R>::type;

  explicit BlockingJob(std::move_only_function<R()> job) : job_(std::move(job)) {}

  bool await_ready() const noexcept { return false; }

  void await_suspend(std::coroutine_handle<> task) {
    TaskRuntime* runtime = TaskRuntime::current();
    if (runtime == nullptr) throw std::logic_error("run_blocking awaited outside a command task");
    const std::uint64_t id = runtime->next_task_id();
    runtime->run_blocking([this, task, runtime, id] {
      try {
        if constexpr (std::is_void_v<R>) {
          job_();
          outcome_.emplace();
        } else {
          outcome_.emplace(job_());
        }
      } catch (...) {
        outcome_.emplace(std::unexpected(panic_error(id, std::current_exception())));
      }
      runtime->resume_later(task);
    });
  }

  Outcome await_resume() { return std::move(*outcome_); }

 private:
  std::move_only_function<R()> job_;
  std::optional<Outcome> outcome_;
};

// A job held in a named variable before it is awaited: a lambda written inside the co_await
// would become part of the coroutine's frame, where a type without linkage may not go.
template <class T>
using BlockingWork = std::move_only_function<Result<T>()>;

// The job is called once, with the arguments moved into it. Inside a handler with external
// linkage, name a function rather than a lambda: a lambda's type, which has no linkage, would
// have to live in the coroutine's frame while the task waits.
template <class Job, class... Arguments>
BlockingJob<std::invoke_result_t<Job&, Arguments&&...>> run_blocking(Job job, Arguments... arguments) {
  return BlockingJob<std::invoke_result_t<Job&, Arguments&&...>>(
      [job = std::move(job), ... arguments = std::move(arguments)]() mutable {
        return std::invoke(job, std::move(arguments)...);
      });
}

}  // namespace zenvar

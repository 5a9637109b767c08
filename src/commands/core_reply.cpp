#include "commands/core_reply.h"

#include <stdexcept>

#include "commands/task_runtime.h"

namespace zenvar {

CoreReplyAwaiter::CoreReplyAwaiter(const CoreService& core, Command command)
    : pending_(core_request(core, std::move(command))) {}

bool CoreReplyAwaiter::await_suspend(std::coroutine_handle<> task) {
  TaskRuntime* runtime = TaskRuntime::current();
  if (runtime == nullptr) throw std::logic_error("ask_core awaited outside a command task");
  // Nothing may touch this awaiter once the wake-up is left: the core may resume the task at once.
  return pending_.wake_when_settled([runtime, task] { runtime->resume_later(task); });
}

Status require_loaded_records(const CoreResult& snapshot) {
  if (!snapshot) return fail(snapshot.error());
  if (snapshot->state.load_failed) return fail(snapshot->state.status);
  return {};
}

}  // namespace zenvar

#include "commands/command_task.h"

namespace zenvar {

void CommandTask::promise_type::deliver(CommandAnswer answer) { deliver_answer(*resolver, std::move(answer)); }

void CommandTask::start(TaskRuntime& runtime, std::unique_ptr<InvocationResolver> resolver) && {
  promise_type& promise = handle_.promise();
  promise.runtime = &runtime;
  promise.resolver = std::move(resolver);
  promise.id = runtime.next_task_id();
  runtime.start_task(std::exchange(handle_, {}));
}

void deliver_answer(InvocationResolver& resolver, CommandAnswer answer) {
  if (answer) {
    resolver.succeed(std::move(*answer));
  } else {
    resolver.fail(failure_json(answer.error()));
  }
}

}  // namespace zenvar

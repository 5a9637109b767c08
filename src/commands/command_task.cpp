/*
 * Turns a finished answer, whether co_returned or made from an escaped exception, into one call on
 * the task's resolver.
 */
#include "commands/command_task.h"

namespace zenvar {

void TaskPromise::deliver(CommandAnswer answer) { deliver_answer(*resolver, std::move(answer)); }

void deliver_answer(InvocationResolver& resolver, CommandAnswer answer) {
  if (answer) {
    resolver.succeed(std::move(*answer));
  } else {
    resolver.fail(failure_json(answer.error()));
  }
}

}  // namespace zenvar

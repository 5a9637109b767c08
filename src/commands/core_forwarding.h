#pragma once

// The shape of the commands that only relay: take the core handle, read the arguments, send one
// request built from them and answer the core's reply, the state snapshot, or its error text.

#include <utility>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/core_reply.h"
#include "core/command.h"
#include "core/core_queue.h"

namespace zenvar {

// The core handle first, then the request, which carries no payload.
template <class Request>
CommandTask<StateReply> forward_to_core(Call<NoArguments> call) {
  const Result<CoreService*> core = call.template state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  co_return co_await ask_core(**core, Request{});
}

// The core handle first, then the arguments, from which `request` builds the request.
template <class A>
CommandTask<StateReply> forward_with_arguments(Call<A> call, Command (*request)(A arguments)) {
  const Result<CoreService*> core = call.template state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Result<A> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  // Built in a statement of its own, not inside the co_await (see core_reply.h).
  Command relayed = request(std::move(*arguments));
  co_return co_await ask_core(**core, std::move(relayed));
}

}  // namespace zenvar

#pragma once

// The shape of the commands that only relay: take the core handle, read the arguments in order,
// send one request built from them unchanged and answer the core's reply, the state snapshot, or
// its error text. Also the ordered argument reading that commands with more work share.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "commands/command_call.h"
#include "commands/command_task.h"
#include "commands/core_reply.h"
#include "core/command.h"
#include "core/core_queue.h"

namespace zenvar {

template <std::size_t Count>
using ArgumentKeys = std::array<std::string_view, Count>;

// Reads the arguments `keys` in that order into `values`, each as the type it has; the first
// that does not read is the failure, and the later ones are not looked at.
template <class... Arguments>
Status read_arguments(CommandCall& call, const ArgumentKeys<sizeof...(Arguments)>& keys, Arguments&... values) {
  std::size_t next = 0;
  std::optional<Error> failure;
  (... && [&] {
    Result<Arguments> value = call.argument<Arguments>(keys[next++]);
    if (!value) {
      failure = std::move(value.error());
      return false;
    }
    values = std::move(*value);
    return true;
  }());
  if (failure) return std::unexpected(std::move(*failure));
  return {};
}

// The core handle first, then the request, which carries no payload.
template <class Request>
CommandTask forward_to_core(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const CoreResult reply = co_await ask_core(**core, Request{});
  co_return answer_core_reply(reply);
}

// The core handle first, then the arguments, moved unchanged into the request.
template <class... Arguments>
CommandTask forward_with_arguments(CommandCall call, ArgumentKeys<sizeof...(Arguments)> keys,
                                   std::type_identity_t<Command (*)(Arguments...)> request) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  std::tuple<Arguments...> arguments;
  const Status read =
      std::apply([&](Arguments&... values) { return read_arguments(call, keys, values...); }, arguments);
  if (!read) co_return answer_failure(read.error());
  const CoreResult reply = co_await ask_core(**core, std::apply(request, std::move(arguments)));
  co_return answer_core_reply(reply);
}

}  // namespace zenvar

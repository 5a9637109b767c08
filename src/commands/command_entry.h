#pragma once

// How the command table makes an entry from a handler: the handler's own signature names its
// argument record and its reply type, so the table's descriptions are those of what the handler
// reads and answers.
//
//   CommandTask<R> handler(Call<A> call);  // a task, for asynchronous commands
//   CommandReply<R> handler(Call<A>& call);      // answers without waiting

#include <exception>
#include <string_view>

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "commands/command_table.h"
#include "commands/command_task.h"

namespace zenvar::command_entry_detail {

template <class Handler>
struct HandlerTraits;

template <class A, class R>
struct HandlerTraits<CommandTask<R> (*)(Call<A>)> {
  using Arguments = A;
  using Reply = R;
  using Parameter = Call<A>;
  static constexpr bool plain = false;
};

template <class A, class R>
struct HandlerTraits<CommandReply<R> (*)(Call<A>&)> {
  using Arguments = A;
  using Reply = R;
  using Parameter = Call<A>;
  static constexpr bool plain = true;
};

template <class Handler>
using Traits = HandlerTraits<Handler>;

template <auto Handler>
using ReplyOf = typename Traits<decltype(Handler)>::Reply;

template <auto Handler>
using ParameterOf = typename Traits<decltype(Handler)>::Parameter;

// An asynchronous command whose handler has nothing to wait for still runs as a task.
template <auto Handler>
CommandTask<ReplyOf<Handler>> run_plain(ParameterOf<Handler> call) {
  co_return Handler(call);
}

template <auto Handler>
void run(CommandCall call, std::unique_ptr<InvocationResolver> resolver, TaskRuntime& runtime, CommandMode mode) {
  ParameterOf<Handler> typed(std::move(call));
  if constexpr (Traits<decltype(Handler)>::plain) {
    if (mode == CommandMode::Sync) {
      CommandAnswer answer;
      // A synchronous command whose code throws is answered like a task that did.
      try {
        answer = reply_text(Handler(typed));
      } catch (...) {
        answer = answer_failure(panic_error(runtime.next_task_id(), std::current_exception()));
      }
      deliver_answer(*resolver, std::move(answer));
      return;
    }
    run_plain<Handler>(std::move(typed)).start(runtime, std::move(resolver));
  } else {
    Handler(std::move(typed)).start(runtime, std::move(resolver));
  }
}

template <class A>
json::ShapeRef describe_arguments(json::Describer& describer) {
  return json::describe_record<A>(describer);
}

template <class R>
json::ShapeRef describe_reply(json::Describer& describer) {
  return json::describe<R>(describer);
}

}  // namespace zenvar::command_entry_detail

namespace zenvar {

template <auto Handler>
constexpr CommandEntry command_entry(std::string_view name, CommandMode mode) {
  using Traits = command_entry_detail::Traits<decltype(Handler)>;
  return CommandEntry{name,
                      mode,
                      Traits::plain,
                      &command_entry_detail::run<Handler>,
                      &command_entry_detail::describe_arguments<typename Traits::Arguments>,
                      &command_entry_detail::describe_reply<typename Traits::Reply>};
}

}  // namespace zenvar

#pragma once

// How a command task talks to the core: `co_await ask_core(core, command)` sends one request
// without waiting for room and suspends until the core's answer (or one of the queue's three
// error texts) is there; that result is a command's answer as it is. Build a request that carries text in a statement of its own, not as a
// braced temporary inside the co_await: g++ 12 mishandles such a temporary, and a short string
// moved out of it into the queue is left pointing into the coroutine's frame.

#include <coroutine>

#include "commands/command_answer.h"
#include "core/command.h"
#include "core/core_queue.h"

namespace zenvar {

class CoreReplyAwaiter {
 public:
  CoreReplyAwaiter(const CoreService& core, Command command);

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> task);
  CoreResult await_resume() { return pending_.wait(); }

 private:
  PendingReply pending_;
};

inline CoreReplyAwaiter ask_core(const CoreService& core, Command command) {
  return CoreReplyAwaiter(core, std::move(command));
}

// For commands that read or write a launcher file of their own: the snapshot's error text, or
// its status text when the launcher's records failed to load.
Status require_loaded_records(const CoreResult& snapshot);

}  // namespace zenvar

#include "commands/dispatcher.h"

#include <system_error>
#include <variant>

#include "commands/command_table.h"
#include "commands/task_runtime.h"

namespace zenvar {
namespace {

// An asynchronous command whose handler has nothing to wait for still runs as a task.
CommandTask run_plain(CommandCall call, PlainHandler handler) { co_return handler(call); }

class Dispatcher final : public CommandDispatcher {
 public:
  Dispatcher(ManagedStates states, std::shared_ptr<EventEmitter> app)
      : states_(std::move(states)), app_(std::move(app)) {}

  bool dispatch(Invocation invocation) override {
    const CommandEntry* entry = find_command(invocation.command);
    if (entry == nullptr) return false;
    CommandCall call(std::move(invocation.command), std::move(invocation.arguments), states_, app_);
    if (entry->mode == CommandMode::Sync) {
      deliver_answer(*invocation.resolver, run_now(std::get<PlainHandler>(entry->handler), call));
      return true;
    }
    CommandTask task = std::holds_alternative<TaskHandler>(entry->handler)
                           ? std::get<TaskHandler>(entry->handler)(std::move(call))
                           : run_plain(std::move(call), std::get<PlainHandler>(entry->handler));
    std::move(task).start(runtime_, std::move(invocation.resolver));
    return true;
  }

 private:
  // A synchronous command whose code throws is answered like a task that did.
  CommandAnswer run_now(PlainHandler handler, CommandCall& call) {
    try {
      return handler(call);
    } catch (...) {
      return answer_failure(panic_error(runtime_.next_task_id(), std::current_exception()));
    }
  }

  // The runtime is declared last, so it is destroyed first: it waits for the running commands,
  // which use the states and the handle.
  ManagedStates states_;
  std::shared_ptr<EventEmitter> app_;
  TaskRuntime runtime_;
};

}  // namespace

Result<std::unique_ptr<CommandDispatcher>> make_command_dispatcher(ManagedStates states,
                                                                   std::shared_ptr<EventEmitter> app) {
  try {
    return std::make_unique<Dispatcher>(std::move(states), std::move(app));
  } catch (const std::system_error& error) {
    return fail("Komut çalıştırıcısı başlatılamadı", Error::from_error_code(error.code()));
  }
}

}  // namespace zenvar

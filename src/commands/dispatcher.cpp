#include "commands/dispatcher.h"

#include <system_error>

#include "commands/command_table.h"
#include "commands/task_runtime.h"

namespace zenvar {
namespace {

class Dispatcher final : public CommandDispatcher {
 public:
  Dispatcher(ManagedStates states, std::shared_ptr<EventEmitter> app)
      : states_(std::move(states)), app_(std::move(app)) {}

  bool dispatch(Invocation invocation) override {
    const CommandEntry* entry = find_command(invocation.command);
    if (entry == nullptr) return false;
    CommandCall call(std::move(invocation.command), std::move(invocation.arguments), states_, app_);
    entry->run(std::move(call), std::move(invocation.resolver), runtime_, entry->mode);
    return true;
  }

 private:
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

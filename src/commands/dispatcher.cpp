#include "commands/dispatcher.h"

#include <algorithm>
#include <system_error>

#include "commands/call_bounds.h"
#include "commands/command_answer.h"
#include "commands/command_table.h"
#include "commands/task_runtime.h"

namespace zenvar {
namespace {

class Dispatcher final : public CommandDispatcher {
 public:
  Dispatcher(ManagedStates states, std::shared_ptr<EventEmitter> app, std::span<const CommandEntry> test_hook_commands)
      : states_(std::move(states)), app_(std::move(app)), test_hook_commands_(test_hook_commands) {}

  bool dispatch(Invocation invocation) override {
    const CommandEntry* entry = find(invocation.command);
    if (entry == nullptr) return false;
    // Arguments no command needs, or more than the page's calls being handled may hold, are
    // refused before any handler runs and let go at once.
    const std::size_t size = argument_bytes(invocation.arguments);
    if (size > kMaxArgumentBytes) {
      refuse(*invocation.resolver, oversized_arguments_text(invocation.command, size));
      return true;
    }
    std::optional<ArgumentAllowance::Lease> lease = invocation.allowance.take(size);
    if (!lease) {
      refuse(*invocation.resolver, held_arguments_text(invocation.command, invocation.allowance.held(), size));
      return true;
    }
    CommandCall call(std::move(invocation.command), std::move(invocation.arguments), states_, app_, std::move(*lease));
    entry->run(std::move(call), std::move(invocation.resolver), runtime_, entry->mode);
    return true;
  }

 private:
  const CommandEntry* find(std::string_view name) const {
    if (const CommandEntry* entry = find_command(name)) return entry;
    const auto found = std::ranges::find(test_hook_commands_, name, &CommandEntry::name);
    return found == test_hook_commands_.end() ? nullptr : &*found;
  }

  static void refuse(InvocationResolver& resolver, const std::string& text) { resolver.fail(failure_json(text)); }

  // The runtime is declared last, so it is destroyed first: it waits for the running commands,
  // which use the states and the handle.
  ManagedStates states_;
  std::shared_ptr<EventEmitter> app_;
  std::span<const CommandEntry> test_hook_commands_;
  TaskRuntime runtime_;
};

}  // namespace

Result<std::unique_ptr<CommandDispatcher>> make_command_dispatcher(ManagedStates states,
                                                                   std::shared_ptr<EventEmitter> app,
                                                                   std::span<const CommandEntry> test_hook_commands) {
  try {
    return std::make_unique<Dispatcher>(std::move(states), std::move(app), test_hook_commands);
  } catch (const std::system_error& error) {
    return fail("Komut çalıştırıcısı başlatılamadı", Error::from_error_code(error.code()));
  }
}

}  // namespace zenvar

/*
 * Parses a call's JSON text on the first argument read and keeps the outcome, value or failure, so
 * that later reads reuse it and a failure names the key then being read.
 */
#include "commands/command_call.h"

#include <fmt/format.h>

#include "records/json/document.h"

namespace zenvar {

CommandCall::CommandCall(std::string name, InvocationArguments arguments, const ManagedStates& states,
                         std::shared_ptr<EventEmitter> app, ArgumentAllowance::Lease lease)
    : name_(std::move(name)),
      arguments_(std::move(arguments)),
      states_(&states),
      app_(std::move(app)),
      lease_(std::move(lease)) {}

Result<const nlohmann::json*> CommandCall::parsed_arguments(std::string_view key) {
  if (std::holds_alternative<ByteArguments>(arguments_)) {
    return std::unexpected(json::invalid_argument(
        name_, key,
        fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", name_, key)));
  }
  if (!parsed_) {
    // The text is moved out and gone after this, so the branch must run once: both paths below
    // fill parsed_, even when they fail.
    std::string text = std::move(std::get<JsonArguments>(arguments_).text);
    // The reader keeps its own bound, whoever made the call (the dispatcher refuses such
    // arguments before any handler runs).
    if (text.size() > kMaxArgumentBytes) {
      parsed_.emplace(fail(fmt::format("arguments of {} bytes exceed the limit of {} bytes", text.size(),
                                       kMaxArgumentBytes)));
    } else {
      parsed_.emplace(json::parse_value(text));
    }
  }
  if (!*parsed_) return std::unexpected(json::invalid_argument(name_, key, parsed_->error().text()));
  // The first * opens the optional, the second the Result. The pointer leads into this call
  // object, so it must not be used after the call is moved or destroyed.
  return &**parsed_;
}

Error CommandCall::state_not_managed(std::string_view key) const {
  return Error(fmt::format(
      "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command", key,
      name_));
}

}  // namespace zenvar

#pragma once

// One command as its handler holds it: the name, the arguments as the page sent them, and the
// way to the managed states and the application handle. The readers here give the command
// layer's texts for a missing state and for a missing or unreadable argument.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/call_bounds.h"
#include "commands/invocation.h"
#include "commands/managed_states.h"
#include "foundation/error.h"
#include "foundation/event_emitter.h"
#include "records/json/args.h"
#include "records/json/record.h"

namespace zenvar {

class CommandCall {
 public:
  // The lease counts the arguments among those held until the command ends.
  CommandCall(std::string name, InvocationArguments arguments, const ManagedStates& states,
              std::shared_ptr<EventEmitter> app, ArgumentAllowance::Lease lease = {});

  const std::string& name() const { return name_; }

  // The managed value of type T, which the command names `key`.
  template <class T>
  Result<T*> state(std::string_view key) const {
    if (T* value = states_->find<T>()) return value;
    return std::unexpected(state_not_managed(key));
  }

  // The application handle, through which commands emit events to the window.
  const std::shared_ptr<EventEmitter>& app() const { return app_; }

  // The argument `key` read as a T by the record kit's rules (a string, a boolean, an integer of
  // T's width, a Uuid, a list, a record or enumeration). std::optional<T> is an optional
  // argument: absent and null both give none.
  template <class T>
  Result<T> argument(std::string_view key) {
    const Result<const nlohmann::json*> arguments = parsed_arguments(key);
    if (!arguments) return std::unexpected(arguments.error());
    return json::read_argument<T>(**arguments, name_, key);
  }

 private:
  // The arguments parsed once, on the first argument read; a failure names the key being read.
  Result<const nlohmann::json*> parsed_arguments(std::string_view key);
  Error state_not_managed(std::string_view key) const;

  std::string name_;
  InvocationArguments arguments_;
  std::optional<Result<nlohmann::json>> parsed_;
  const ManagedStates* states_;
  std::shared_ptr<EventEmitter> app_;
  ArgumentAllowance::Lease lease_;
};

// A command's call with its argument record A: a record-kit table whose keys are the arguments
// as the page sends them, each read in table order by the reader of its type (argument above).
// The same table describes the arguments to the interface, so the two cannot differ.
template <class A>
class Call : public CommandCall {
 public:
  static_assert(json::is_argument_record<A>(), "a key is optional exactly when its value is a std::optional");

  explicit Call(CommandCall&& call) : CommandCall(std::move(call)) {}

  // Every argument, or the first one's failure; the later ones are not looked at.
  Result<A> arguments() {
    A values{};
    std::optional<Error> failure;
    std::apply([&](const auto&... f) { (... && read_into(values, f, failure)); }, json::RecordTraits<A>::fields);
    if (failure) return std::unexpected(std::move(*failure));
    return values;
  }

 private:
  template <class M>
  bool read_into(A& values, const json::Field<A, M>& f, std::optional<Error>& failure) {
    Result<M> value = argument<M>(f.key);
    if (!value) {
      failure = std::move(value.error());
      return false;
    }
    values.*(f.member) = std::move(*value);
    return true;
  }
};

// The argument record of a command that takes none: whatever keys the call holds are not read.
struct NoArguments {};

}  // namespace zenvar

namespace zenvar::json {

template <>
struct RecordTraits<NoArguments> : RecordOptions {
  static constexpr std::string_view name = "NoArguments";
  static constexpr auto fields = std::make_tuple();
};

}  // namespace zenvar::json

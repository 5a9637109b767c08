#pragma once

// One call of a named command from the page, as the window hands it to the command dispatcher.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "commands/argument_allowance.h"

namespace zenvar {

// The arguments as the page sent them: the JSON text of an object, or raw bytes from a caller
// that sent bytes instead of JSON.
struct JsonArguments {
  std::string text;
};
struct ByteArguments {
  std::vector<std::uint8_t> bytes;
};
using InvocationArguments = std::variant<JsonArguments, ByteArguments>;

// Answers the page's pending call. Exactly one of the two is called, exactly once, from any
// thread; the window carries the answer to its own thread. `json` is one compact JSON value
// (this program's failures are always a JSON string holding one message).
class InvocationResolver {
 public:
  virtual ~InvocationResolver() = default;
  virtual void succeed(std::string json) = 0;
  virtual void fail(std::string json) = 0;
};

struct Invocation {
  std::string command;
  InvocationArguments arguments;
  std::unique_ptr<InvocationResolver> resolver;
  // The allowance of the page that made the call, which its large arguments are counted against
  // while the command runs.
  ArgumentAllowance allowance;
};

// Runs the program's commands. The window checks the permission set before it hands a call on.
class CommandDispatcher {
 public:
  virtual ~CommandDispatcher() = default;
  // True when the name is one of the program's commands: the dispatcher (or the command's task)
  // then answers the call. False leaves the invocation unanswered; the window answers it with
  // "Command <name> not found".
  virtual bool dispatch(Invocation invocation) = 0;
};

}  // namespace zenvar

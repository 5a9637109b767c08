#pragma once

// The program's commands: every name the interface may call, with how it runs, how it is started
// and the description of its arguments and its reply. Fixed at build time. A synchronous command
// runs to its answer on the thread that delivered the call; an asynchronous one runs as a task on
// the task runtime.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "commands/command_call.h"
#include "commands/invocation.h"
#include "commands/task_runtime.h"
#include "records/json/shape.h"

namespace zenvar {

enum class CommandMode : std::uint8_t { Sync, Async };

// Starts a command's handler with its call: at once on this thread for a synchronous command, as
// a task of the runtime for an asynchronous one. The answer goes to the resolver.
using CommandRunner = void (*)(CommandCall call, std::unique_ptr<InvocationResolver> resolver, TaskRuntime& runtime,
                               CommandMode mode);
using ShapeDescription = json::ShapeRef (*)(json::Describer& describer);

struct CommandEntry {
  std::string_view name;
  CommandMode mode;
  bool plain;  // the handler answers without waiting; a synchronous command's always does
  CommandRunner run;
  ShapeDescription arguments;  // the argument record, read from the page
  ShapeDescription reply;      // the reply, written to the page
};

inline constexpr std::size_t kCommandCount = 92;
inline constexpr std::size_t kShortestCommandName = 8;
inline constexpr std::size_t kLongestCommandName = 26;

// The entry of exactly this name (bytes compared as they are), or null. Allocates nothing.
const CommandEntry* find_command(std::string_view name);

// Every entry, in alphabetical order of the names.
std::span<const CommandEntry> command_table();

}  // namespace zenvar

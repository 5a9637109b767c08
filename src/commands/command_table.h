#pragma once

// The program's commands: every name the interface may call, with how it runs and its handler.
// Fixed at build time. A synchronous command runs to its answer on the thread that delivered
// the call; an asynchronous one runs as a task on the task runtime.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "commands/command_task.h"

namespace zenvar {

enum class CommandMode : std::uint8_t { Sync, Async };

// A handler that answers without waiting (every synchronous command, and asynchronous ones with
// nothing to wait for), or a task that may wait for the core or for blocking work.
using PlainHandler = CommandAnswer (*)(CommandCall& call);
using TaskHandler = CommandTask (*)(CommandCall call);
using CommandHandler = std::variant<PlainHandler, TaskHandler>;

struct CommandEntry {
  std::string_view name;
  CommandMode mode;
  CommandHandler handler;
};

inline constexpr std::size_t kCommandCount = 92;
inline constexpr std::size_t kShortestCommandName = 8;
inline constexpr std::size_t kLongestCommandName = 26;

// The entry of exactly this name (bytes compared as they are), or null. Allocates nothing.
const CommandEntry* find_command(std::string_view name);

// Every entry, in alphabetical order of the names.
std::span<const CommandEntry> command_table();

}  // namespace zenvar

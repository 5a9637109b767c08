#pragma once

// The TypeScript module of the interface's commands and events: a type for every described
// definition, the interface `Commands` mapping each command name to its `arguments` and
// `reply`, `Events` mapping each event name to its payload, `CALL_BOUNDS`, the bounds of a call's
// arguments (commands/call_bounds.h), which the page's channel keeps before it sends one, and
// `CALL_REFUSALS`, the texts with which it refuses one as the native side would.

#include <string>

#include "commands/interface_shapes.h"

namespace zenvar::command_types {

std::string typescript_module(const InterfaceShapes& shapes);

}  // namespace zenvar::command_types

#pragma once

// The TypeScript module of the interface's commands and events: a type for every described
// definition, the interface `Commands` mapping each command name to its `arguments` and
// `reply`, and `Events` mapping each event name to its payload.

#include <string>

#include "commands/interface_shapes.h"

namespace zenvar::command_types {

std::string typescript_module(const InterfaceShapes& shapes);

}  // namespace zenvar::command_types

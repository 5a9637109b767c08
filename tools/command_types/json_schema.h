#pragma once

// The JSON Schema (draft 2020-12) of the interface's commands and events: every described
// definition under `$defs`, and under `commands` and `events` the schema of each command's
// arguments and reply and of each event's payload, for tools outside the program.

#include <nlohmann/json.hpp>

#include "commands/interface_shapes.h"

namespace zenvar::command_types {

nlohmann::ordered_json json_schema(const InterfaceShapes& shapes);

}  // namespace zenvar::command_types

#pragma once

// Checks what crosses the window's boundary against the descriptions the interface's types are
// generated from (commands/interface_shapes.h): an answer or an event payload that does not fit
// is reported with the place where it stops fitting.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/json/shape.h"

namespace zenvar::testing {

// "<path>: <what is wrong>" for the first place where `value` does not fit `shape` (the root
// is "$"), or none.
std::optional<std::string> shape_mismatch(const json::ShapeLibrary& library, const json::Shape& shape,
                                          const nlohmann::json& value, const std::string& path = "$");

// The same for the reply of a command of the table, given as the JSON text it answered, and
// for the payload of a declared event; a name the tables do not hold is a mismatch of its own.
std::optional<std::string> reply_mismatch(std::string_view command, std::string_view reply);
std::optional<std::string> payload_mismatch(std::string_view event, std::string_view payload);

}  // namespace zenvar::testing

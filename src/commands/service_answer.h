#pragma once

// The answer of a command that passes a service's JSON answer on to the page as it came.

#include <nlohmann/json.hpp>

#include "commands/command_answer.h"
#include "foundation/error.h"

namespace zenvar {

// The value's compact text (a text that is not valid UTF-8 carries U+FFFD in place of its bad
// bytes), or the failure's whole text.
CommandAnswer answer_service_json(const Result<nlohmann::json>& value);

}  // namespace zenvar

#pragma once

// What a command answers: on success one compact JSON value, on failure one message. The
// dispatcher hands the failure to the page as a JSON string.

#include <expected>
#include <string>

#include "foundation/error.h"

namespace zenvar {

using CommandAnswer = std::expected<std::string, std::string>;

// Success without a result: JSON null.
CommandAnswer answer_null();
// Success with the compact JSON text that a record's writer produced, or that writer's failure.
CommandAnswer answer_json(Result<std::string> json);
// Failure with a message, or with an error's whole text (message and causes).
CommandAnswer answer_failure(std::string message);
CommandAnswer answer_failure(const Error& error);

// The JSON string that carries a failure's message to the page; never fails.
std::string failure_json(const std::string& message);

}  // namespace zenvar

/*
 * Wraps a failure, given as a message or an Error, for a handler's answer, and writes messages as
 * JSON strings.
 */
#include "commands/command_answer.h"

namespace zenvar {

std::unexpected<std::string> answer_failure(std::string message) { return std::unexpected(std::move(message)); }

std::unexpected<std::string> answer_failure(const Error& error) { return std::unexpected(error.text()); }

std::string failure_json(const std::string& message) { return json::dump(json::Value(message), json::Form::Compact); }

}  // namespace zenvar

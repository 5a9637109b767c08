#include "commands/command_answer.h"

#include "records/json/document.h"

namespace zenvar {

CommandAnswer answer_null() { return std::string("null"); }

CommandAnswer answer_json(Result<std::string> json) {
  if (!json) return answer_failure(json.error());
  return std::move(*json);
}

CommandAnswer answer_failure(std::string message) { return std::unexpected(std::move(message)); }

CommandAnswer answer_failure(const Error& error) { return std::unexpected(error.text()); }

std::string failure_json(const std::string& message) { return json::dump(json::Value(message), json::Form::Compact); }

}  // namespace zenvar

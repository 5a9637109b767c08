/*
 * Turns JSON values into text; the two dumps differ in whether bad UTF-8 is replaced or reported.
 */
#include "records/json/document.h"

namespace zenvar::json {
namespace {

// For nlohmann a negative indent means a single line, whereas 0 would still break lines.
int indent_of(Form form) { return form == Form::Pretty ? 2 : -1; }

}  // namespace

std::string dump(const Value& value, Form form) {
  return value.dump(indent_of(form), ' ', false, Value::error_handler_t::replace);
}

Result<std::string> dump_checked(const Value& value, Form form) {
  try {
    return value.dump(indent_of(form), ' ', false, Value::error_handler_t::strict);
  } catch (const nlohmann::json::type_error& error) {
    // nlohmann prefixes its messages with "[json.exception.type_error.316] ".
    const std::string what = error.what();
    // The match is two characters long, so the kept text starts after the space.
    const std::size_t bracket = what.find("] ");
    return fail(bracket == std::string::npos ? what : what.substr(bracket + 2));
  }
}

nlohmann::json to_generic(const Value& value) { return nlohmann::json(value); }

}  // namespace zenvar::json

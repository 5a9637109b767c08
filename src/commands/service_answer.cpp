/*
 * Serializes a service's JSON compactly, replacing invalid UTF-8 on which dump would otherwise
 * throw.
 */
#include "commands/service_answer.h"

namespace zenvar {

CommandAnswer answer_service_json(const Result<nlohmann::json>& value) {
  if (!value) return answer_failure(value.error());
  return value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zenvar

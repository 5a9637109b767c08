#include "commands/system_memory_command.h"

#include "records/usage_records.h"

namespace zenvar {

CommandAnswer system_memory(CommandCall&) { return answer_system_memory(platform::system_memory()); }

CommandAnswer answer_system_memory(const std::optional<SystemMemory>& memory) {
  if (!memory) return answer_null();
  return serialize_system_memory(*memory);
}

}  // namespace zenvar

/*
 * Answers every call with a failure naming the command, without reading its arguments.
 */
#include "commands/unavailable_command.h"

#include <fmt/format.h>

namespace zenvar {

CommandAnswer unavailable_in_this_build(CommandCall& call) {
  return answer_failure(fmt::format("{} komutu bu derlemede henüz kullanılamıyor.", call.name()));
}

}  // namespace zenvar

#include "commands/curseforge_key_commands.h"

#include "platforms/curseforge_key_setup.h"
#include "platforms/curseforge_keys.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

// The key source's text as a JSON string.
CommandAnswer answer_text(std::string_view text) { return json::dump(json::Value(std::string(text)), json::Form::Compact); }

}  // namespace

CommandAnswer curseforge_key_status(CommandCall& call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) return answer_failure(keys.error());
  return answer_text(curseforge_key_source_text(curseforge_key_source(**keys)));
}

CommandAnswer curseforge_clear_key(CommandCall& call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) return answer_failure(keys.error());
  const Result<std::string> source = reset_curseforge_key(**keys);
  if (!source) return answer_failure(source.error());
  return answer_text(*source);
}

}  // namespace zenvar

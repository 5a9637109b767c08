#include "commands/curseforge_key_commands.h"

#include <functional>
#include <string>

#include "commands/blocking_job.h"
#include "platforms/curseforge_key_setup.h"
#include "platforms/curseforge_keys.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

// The key source's text as a JSON string.
CommandAnswer answer_text(std::string_view text) { return json::dump(json::Value(std::string(text)), json::Form::Compact); }

// The key source after a read of the credential store, as the answer's text.
std::string key_source_text(const CurseForgeKeys& keys) {
  return std::string(curseforge_key_source_text(curseforge_key_source(keys)));
}

}  // namespace

CommandTask curseforge_key_status(CommandCall call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  const Result<std::string> source = co_await run_blocking(key_source_text, std::cref(**keys));
  if (!source) co_return answer_failure(source.error());
  co_return answer_text(*source);
}

CommandTask curseforge_set_key(CommandCall call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  Result<std::string> key = call.argument<std::string>("key");
  if (!key) co_return answer_failure(key.error());
  // Bound, not captured by a lambda: a coroutine's frame cannot hold a type without linkage.
  const Status stored = co_await run_blocking(std::bind_front(verify_curseforge_key, std::cref(**keys), std::move(*key)));
  if (!stored) co_return answer_failure(stored.error());
  co_return answer_text(curseforge_key_source_text(curseforge_key_source(**keys)));
}

CommandTask curseforge_clear_key(CommandCall call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  const Result<std::string> source = co_await run_blocking(reset_curseforge_key, std::cref(**keys));
  if (!source) co_return answer_failure(source.error());
  co_return answer_text(*source);
}

}  // namespace zenvar

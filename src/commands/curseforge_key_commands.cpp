/*
 * Reports, replaces and clears the CurseForge key, with all three commands working on the one
 * managed CurseForgeKeys. Each finds that state first and passes it to the pool by reference, so
 * the job acts on the shared object and not on a copy.
 */
#include "commands/curseforge_key_commands.h"

#include <functional>
#include <string>

#include "commands/blocking_job.h"
#include "platforms/curseforge_key_setup.h"

namespace zenvar {

namespace {

// The key source after a read of the credential store.
CurseForgeKeySource read_key_source(const CurseForgeKeys& keys) { return curseforge_key_source(keys); }

}  // namespace

CommandTask<CurseForgeKeySource> curseforge_key_status(Call<NoArguments> call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  co_return answer_of(co_await run_blocking(read_key_source, std::cref(**keys)));
}

CommandTask<CurseForgeKeySource> curseforge_set_key(Call<CurseForgeSetKeyArguments> call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  Result<CurseForgeSetKeyArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  // Bound, not captured by a lambda: a coroutine's frame cannot hold a type without linkage.
  const Status stored =
      co_await run_blocking(std::bind_front(verify_curseforge_key, std::cref(**keys), std::move(arguments->key)));
  // The stored result is a bare Status and names no source, so the source is asked for separately,
  // and only after success.
  if (!stored) co_return answer_failure(stored.error());
  co_return curseforge_key_source(**keys);
}

CommandTask<CurseForgeKeySource> curseforge_clear_key(Call<NoArguments> call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  // Needs no second query, unlike setting a key: reset_curseforge_key itself yields the source to
  // answer.
  co_return answer_of(co_await run_blocking(reset_curseforge_key, std::cref(**keys)));
}

}  // namespace zenvar

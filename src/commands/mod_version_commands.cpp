/*
 * Answers two questions about mod versions for one profile: which versions of a project can be
 * chosen, and which updates its installed mods have. Both commands open the profile through
 * open_mod_profile_call, then move it into work for the blocking pool. Only the update check
 * resolves the mods folder, so it asks for Files and is refused while an operation or the game
 * runs.
 */
#include "commands/mod_version_commands.h"

#include <string>
#include <vector>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "commands/mod_profile_call.h"
#include "foundation/data_dir.h"
#include "mods/mod_apply.h"
#include "mods/mod_versions.h"
#include "platforms/modrinth_api.h"

namespace zenvar {

// The project id is checked inside the opening, before the core is asked for a snapshot, so a bad
// id costs no request to the core.
CommandTask<ModVersionChoice> mods_versions(Call<ModsVersionsArguments> call) {
  // A read of the project's versions only: an operation under way does not refuse it.
  Result<ModProfileCall<ModsVersionsArguments>> opened = co_await open_mod_profile_call(
      call, ModProfileUse::NoFiles, +[](const ModsVersionsArguments& arguments) { return check_modrinth_id(arguments.project); });
  if (!opened) co_return answer_failure(opened.error());
  BlockingWork<ModVersionChoice> work = [profile = std::move(opened->profile), project = std::move(opened->arguments.project),
                                         all = opened->arguments.include_incompatible]() -> Result<ModVersionChoice> {
    return choose_mod_versions(project, profile, all);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

CommandTask<std::vector<ModUpdate>> mods_check_updates(Call<IdArguments> call) {
  Result<ModProfileCall<IdArguments>> opened = co_await open_mod_profile_call(call, ModProfileUse::Files);
  if (!opened) co_return answer_failure(opened.error());
  BlockingWork<std::vector<ModUpdate>> work = [profile = std::move(opened->profile)]() -> Result<std::vector<ModUpdate>> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    return check_mod_updates(*game_dir, profile);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

}  // namespace zenvar

#include "commands/mod_version_commands.h"

#include <string>
#include <vector>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "commands/mod_commands.h"
#include "foundation/data_dir.h"
#include "mods/mod_apply.h"
#include "mods/mod_versions.h"
#include "platforms/modrinth_api.h"

namespace zenvar {

CommandTask<ModVersionChoice> mods_versions(Call<ModsVersionsArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Result<ModsVersionsArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  if (Status checked = check_modrinth_id(arguments->project); !checked) co_return answer_failure(checked.error());
  const Result<Profile> profile = mod_profile_from(co_await ask_core(**core, command::Snapshot{}), arguments->id);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<ModVersionChoice> work = [profile = *profile, project = std::move(arguments->project),
                                         all = arguments->include_incompatible]() -> Result<ModVersionChoice> {
    return choose_mod_versions(project, profile, all);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

CommandTask<std::vector<ModUpdate>> mods_check_updates(Call<IdArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<IdArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  const Result<Profile> profile = mod_profile_from(co_await ask_core(**core, command::Snapshot{}), arguments->id);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<std::vector<ModUpdate>> work = [profile = *profile]() -> Result<std::vector<ModUpdate>> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    return check_mod_updates(*game_dir, profile);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

}  // namespace zenvar

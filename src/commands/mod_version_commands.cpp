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

CommandTask mods_versions(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<Uuid> id = call.argument<Uuid>("id");
  if (!id) co_return answer_failure(id.error());
  Result<std::string> project = call.argument<std::string>("project");
  if (!project) co_return answer_failure(project.error());
  const Result<bool> include_incompatible = call.argument<bool>("includeIncompatible");
  if (!include_incompatible) co_return answer_failure(include_incompatible.error());
  if (Status checked = check_modrinth_id(*project); !checked) co_return answer_failure(checked.error());
  const Result<Profile> profile = mod_profile_from(co_await ask_core(**core, command::Snapshot{}), *id);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<std::string> work = [profile = *profile, project = std::move(*project),
                                    all = *include_incompatible]() -> Result<std::string> {
    auto choice = choose_mod_versions(project, profile, all);
    if (!choice) return std::unexpected(choice.error());
    return write_mod_version_choice(*choice);
  };
  co_return answer_json(co_await run_blocking(std::move(work)));
}

CommandTask mods_check_updates(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<Uuid> id = call.argument<Uuid>("id");
  if (!id) co_return answer_failure(id.error());
  const Result<Profile> profile = mod_profile_from(co_await ask_core(**core, command::Snapshot{}), *id);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<std::string> work = [profile = *profile]() -> Result<std::string> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    auto updates = check_mod_updates(*game_dir, profile);
    if (!updates) return std::unexpected(updates.error());
    return write_mod_updates(*updates);
  };
  co_return answer_json(co_await run_blocking(std::move(work)));
}

}  // namespace zenvar

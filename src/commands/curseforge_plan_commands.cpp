#include "commands/curseforge_plan_commands.h"

#include <optional>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "commands/mod_commands.h"
#include "foundation/data_dir.h"
#include "mods/curseforge_plan.h"
#include "mods/mod_apply.h"
#include "mods/mod_plan_store.h"
#include "platforms/curseforge_keys.h"
#include "platforms/curseforge_projects.h"

namespace zenvar {

CommandTask<ModPlan> curseforge_plan(Call<CurseForgePlanArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<ModPlanStore*> plans = call.state<ModPlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  const Result<CurseForgePlanArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  const std::uint32_t project = arguments->project;
  const std::optional<std::uint32_t> file = arguments->file;
  for (const std::uint32_t named : {project, file.value_or(project)}) {
    if (Status checked = check_curseforge_id(named); !checked) co_return answer_failure(checked.error());
  }
  const Result<Profile> profile = mod_profile_from(co_await ask_core(**core, command::Snapshot{}), arguments->id);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<ModPlan> work = [keys = *keys, profile = *profile, project, file]() -> Result<ModPlan> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    return plan_curseforge_install(*keys, profile, *game_dir, project, file);
  };
  Result<ModPlan> plan = co_await run_blocking(std::move(work));
  if (!plan) co_return answer_failure(plan.error());
  if (Status kept = (*plans)->store(plan->id, *plan); !kept) co_return answer_failure(kept.error());
  co_return std::move(*plan);
}

CommandTask<StateReply> curseforge_install(Call<PlanInstallArguments> call) {
  return install_stored_plan(std::move(call), run_curseforge_install);
}

}  // namespace zenvar

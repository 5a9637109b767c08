/*
 * Turns a project, and optionally one of its files, into a ModPlan and keeps it in the managed
 * ModPlanStore, the link between the two commands. Planning runs as blocking work; installing is
 * left to install_stored_plan, shared with other commands and given the CurseForge runner.
 */
#include "commands/curseforge_plan_commands.h"

#include <optional>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "commands/mod_commands.h"
#include "commands/mod_profile_call.h"
#include "foundation/data_dir.h"
#include "mods/curseforge_plan.h"
#include "mods/mod_apply.h"
#include "mods/mod_plan_store.h"
#include "platforms/curseforge_keys.h"
#include "platforms/curseforge_projects.h"

namespace zenvar {

CommandTask<ModPlan> curseforge_plan(Call<CurseForgePlanArguments> call) {
  const Result<ModPlanStore*> plans = call.state<ModPlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  Result<ModProfileCall<CurseForgePlanArguments>> opened =
      co_await open_mod_profile_call(call, ModProfileUse::Files, +[](const CurseForgePlanArguments& arguments) -> Status {
        // Without a file the project stands in for it: project 7 alone checks 7 twice, while
        // project 7 with file 9 checks 7 and then 9.
        for (const std::uint32_t named : {arguments.project, arguments.file.value_or(arguments.project)}) {
          if (Status checked = check_curseforge_id(named); !checked) return checked;
        }
        return {};
      });
  if (!opened) co_return answer_failure(opened.error());
  BlockingWork<ModPlan> work = [keys = *keys, profile = std::move(opened->profile), project = opened->arguments.project,
                                file = opened->arguments.file]() -> Result<ModPlan> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    // A profile whose mods directory cannot be determined ends the job before planning starts.
    if (!game_dir) return std::unexpected(game_dir.error());
    return plan_curseforge_install(*keys, profile, *game_dir, project, file);
  };
  Result<ModPlan> plan = co_await run_blocking(std::move(work));
  if (!plan) co_return answer_failure(plan.error());
  // Stored before it is answered, so the page never receives the id of a plan the store refused.
  // The plan is not moved here because the answer below still needs it.
  if (Status kept = (*plans)->store(plan->id, *plan); !kept) co_return answer_failure(kept.error());
  co_return std::move(*plan);
}

CommandTask<StateReply> curseforge_install(Call<PlanInstallArguments> call) {
  // Not a coroutine itself: it returns the shared helper's task directly.
  return install_stored_plan(std::move(call), run_curseforge_install);
}

}  // namespace zenvar

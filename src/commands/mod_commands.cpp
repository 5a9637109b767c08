/*
 * Each command turns its call into arguments, then sends the work one of two ways. Reads and plans
 * find the mods folder from the snapshot's profile and run through run_blocking; installs,
 * removals and switches become a ModJob awaited through ask_core, which works on the profile the
 * core passes it. Planning and installing are separate calls joined by the ModPlanStore: mods_plan
 * stores a plan under its id, and install_stored_plan takes it out by that id.
 */
#include "commands/mod_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "commands/mod_profile_call.h"
#include "foundation/data_dir.h"
#include "mods/mod_apply.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_plan_resolution.h"
#include "mods/mod_plan_store.h"
#include "mods/mod_recovery.h"
#include "mods/mod_removal.h"
#include "platforms/modrinth_api.h"
#include "profiles/profile_folders.h"
#include "records/json/document.h"
#include "records/mods_progress.h"

namespace zenvar {
namespace {

// Runs on the core's job thread with the profile as the core holds it.
using GameDirWork = std::function<Status(const std::filesystem::path& game_dir)>;

// Adapts work that needs only the mods folder to the signature of a core job. The cancel flag and
// the status report are left unnamed, so a job made here neither watches for cancellation nor
// reports its steps.
ModJobProcedure game_dir_job(GameDirWork work) {
  return [work = std::move(work)](const std::filesystem::path& data_dir, const Profile& profile, const CancelFlag&,
                                  const StatusReport&) -> Status {
    // Resolved when the job runs, not when it is queued, so the folder matches the profile as the
    // core holds it at that moment.
    auto game_dir = profile_mods_dir(data_dir, profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    return work(*game_dir);
  };
}

}  // namespace

void emit_mods_progress(EventEmitter* app, const ModsProgress& progress) {
  // A null emitter drops the record silently, so callers need not check for one.
  if (app != nullptr) app->emit(kModsProgressEvent, json::dump(write_json(progress), json::Form::Compact));
}

CommandTask<ModList> mods_list(Call<IdArguments> call) {
  Result<ModProfileCall<IdArguments>> opened = co_await open_mod_profile_call(call, ModProfileUse::Files);
  if (!opened) co_return answer_failure(opened.error());
  BlockingWork<ModList> work = [profile = std::move(opened->profile)]() -> Result<ModList> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    // The scan starts only once the manifest is settled; a failure there is the command's answer,
    // not an empty list.
    if (auto settled = settled_mod_manifest(*game_dir); !settled) return std::unexpected(settled.error());
    return scan_mods_folder(*game_dir);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

CommandTask<ModPlan> mods_plan(Call<ModsPlanArguments> call) {
  const Result<ModPlanStore*> plans = call.state<ModPlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  Result<ModProfileCall<ModsPlanArguments>> opened = co_await open_mod_profile_call(call, ModProfileUse::Files);
  if (!opened) co_return answer_failure(opened.error());
  BlockingWork<ModPlan> work = [profile = std::move(opened->profile), projects = std::move(opened->arguments.projects),
                                version = std::move(opened->arguments.version_id)]() -> Result<ModPlan> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    return resolve_mod_plan(profile, *game_dir, projects, version);
  };
  Result<ModPlan> plan = co_await run_blocking(std::move(work));
  if (!plan) co_return answer_failure(plan.error());
  // Stored before the answer is sent and before the plan is moved out: a caller never receives a
  // plan that could not be stored, and the store never gets a moved-from one.
  if (Status kept = (*plans)->store(plan->id, *plan); !kept) co_return answer_failure(kept.error());
  co_return std::move(*plan);
}

CommandTask<StateReply> install_stored_plan(Call<PlanInstallArguments> call, PlanApplier apply) {
  // Shared ownership, copied into the job and its progress callback, keeps the emitter alive while
  // the job may still report.
  std::shared_ptr<EventEmitter> app = call.app();
  const Result<ModPlanStore*> plans = call.state<ModPlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  Result<ModProfileCall<PlanInstallArguments>> opened = co_await open_mod_profile_call(call, ModProfileUse::Files);
  if (!opened) co_return answer_failure(opened.error());
  const PlanInstallArguments& arguments = opened->arguments;
  // Taken only after the profile has passed its checks, so a refusal because the game runs leaves
  // the plan in the store.
  Result<ModPlan> plan = (*plans)->take(arguments.plan_id, arguments.id, arguments.confirmed);
  if (!plan) co_return answer_failure(plan.error());
  // Mutable because the plan is moved on into `apply`: the job can do its work only once. It
  // applies the plan to `held`, the profile the core passes in, not to the one opened above.
  ModJobProcedure job = [app, apply, plan = std::move(*plan)](const std::filesystem::path& data_dir, const Profile& held,
                                                              const CancelFlag& cancel, const StatusReport& report) mutable {
    return apply(data_dir, held, std::move(plan), *cancel, report,
                 [app](const ModsProgress& progress) { emit_mods_progress(app.get(), progress); });
  };
  // Named first: a temporary that owns the job must not live inside the co_await expression.
  Command request = command::ModJob{arguments.id, std::move(job)};
  co_return co_await ask_core(*opened->core, std::move(request));
}

CommandTask<StateReply> mods_install(Call<PlanInstallArguments> call) {
  return install_stored_plan(std::move(call), apply_mod_plan);
}

// The list is an answer only and is not stored here; mods_remove is given the project again and
// passes that, not the list, to remove_mods.
CommandTask<std::vector<InstalledModEntry>> mods_removal_plan(Call<ModProjectArguments> call) {
  Result<ModProfileCall<ModProjectArguments>> opened = co_await open_mod_profile_call(call, ModProfileUse::Files);
  if (!opened) co_return answer_failure(opened.error());
  BlockingWork<std::vector<InstalledModEntry>> work =
      [profile = std::move(opened->profile),
       project = std::move(opened->arguments.project)]() -> Result<std::vector<InstalledModEntry>> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    return plan_mod_removal(*game_dir, project);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

// A removal or a switch is a mod job alone, no snapshot taken first: the core itself refuses it
// while it works or the game runs, for a missing profile and for one whose loader takes no mods.
CommandTask<StateReply> mods_remove(Call<ModsRemoveArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Result<ModsRemoveArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  // Checked before a job exists, so an unconfirmed request never reaches the core.
  if (!arguments->confirmed) co_return answer_failure("Mod kaldırmak için açık onay gerekli.");
  if (Status checked = check_modrinth_id(arguments->project); !checked) co_return answer_failure(checked.error());
  ModJobProcedure job = game_dir_job([project = std::move(arguments->project),
                                      with = arguments->remove_dependencies](const auto& game_dir) {
    return remove_mods(game_dir, project, with);
  });
  // Named first: a temporary that owns the job must not live inside the co_await expression.
  Command request = command::ModJob{arguments->id, std::move(job)};
  co_return co_await ask_core(**core, std::move(request));
}

CommandTask<StateReply> mods_set_enabled(Call<ModsSetEnabledArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Result<ModsSetEnabledArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  if (Status checked = check_modrinth_id(arguments->project); !checked) co_return answer_failure(checked.error());
  // One job serves both directions: `on` carries the wanted state, true to enable the mod and
  // false to disable it. Unlike a removal, a switch asks for no confirmation.
  ModJobProcedure job = game_dir_job([project = std::move(arguments->project), on = arguments->enabled](
                                         const auto& game_dir) { return set_mod_enabled(game_dir, project, on); });
  // Named first: a temporary that owns the job must not live inside the co_await expression.
  Command request = command::ModJob{arguments->id, std::move(job)};
  co_return co_await ask_core(**core, std::move(request));
}

}  // namespace zenvar

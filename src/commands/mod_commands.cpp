#include "commands/mod_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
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

ModJobProcedure game_dir_job(GameDirWork work) {
  return [work = std::move(work)](const std::filesystem::path& data_dir, const Profile& profile, const CancelFlag&,
                                  const StatusReport&) -> Status {
    auto game_dir = profile_mods_dir(data_dir, profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    return work(*game_dir);
  };
}

}  // namespace

Result<Profile> mod_profile_from(const CoreResult& snapshot, const Uuid& id) {
  if (!snapshot) return fail(snapshot.error());
  const AppState& state = snapshot->state;
  if (state.busy || state.running || state.load_failed) return fail("Önce devam eden işlemi veya oyunu kapatın.");
  Result<Profile> found = find_profile_by_id(state, id);
  if (found && !loader_takes_mods(found->loader)) return fail(std::string(kNoModLoaderMessage));
  return found;
}

void emit_mods_progress(EventEmitter* app, const ModsProgress& progress) {
  if (app != nullptr) app->emit("zenvarlauncher://mods-progress", json::dump(write_json(progress), json::Form::Compact));
}

CommandTask mods_list(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<Uuid> id = call.argument<Uuid>("id");
  if (!id) co_return answer_failure(id.error());
  const Result<Profile> profile = mod_profile_from(co_await ask_core(**core, command::Snapshot{}), *id);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<std::string> work = [profile = *profile]() -> Result<std::string> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    if (auto settled = settled_mod_manifest(*game_dir); !settled) return std::unexpected(settled.error());
    auto list = scan_mods_folder(*game_dir);
    if (!list) return std::unexpected(list.error());
    return write_mod_list(*list);
  };
  co_return answer_json(co_await run_blocking(std::move(work)));
}

CommandTask mods_plan(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<ModPlanStore*> plans = call.state<ModPlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  Result<Uuid> id = call.argument<Uuid>("id");
  if (!id) co_return answer_failure(id.error());
  Result<std::vector<std::string>> projects = call.argument<std::vector<std::string>>("projects");
  if (!projects) co_return answer_failure(projects.error());
  Result<std::optional<std::string>> version = call.argument<std::optional<std::string>>("versionId");
  if (!version) co_return answer_failure(version.error());
  const Result<Profile> profile = mod_profile_from(co_await ask_core(**core, command::Snapshot{}), *id);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<ModPlan> work = [profile = *profile, projects = std::move(*projects),
                                version = std::move(*version)]() -> Result<ModPlan> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    return resolve_mod_plan(profile, *game_dir, projects, version);
  };
  Result<ModPlan> plan = co_await run_blocking(std::move(work));
  if (!plan) co_return answer_failure(plan.error());
  const Result<ModPlan> stored = (*plans)->store(*plan);
  if (!stored) co_return answer_failure(stored.error().message());
  co_return write_mod_plan(*stored);
}

CommandTask install_stored_plan(CommandCall call, PlanApplier apply) {
  std::shared_ptr<EventEmitter> app = call.app();
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<ModPlanStore*> plans = call.state<ModPlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  const Result<Uuid> id = call.argument<Uuid>("id");
  if (!id) co_return answer_failure(id.error());
  const Result<Uuid> plan_id = call.argument<Uuid>("planId");
  if (!plan_id) co_return answer_failure(plan_id.error());
  const Result<bool> confirmed = call.argument<bool>("confirmed");
  if (!confirmed) co_return answer_failure(confirmed.error());
  const Result<Profile> profile = mod_profile_from(co_await ask_core(**core, command::Snapshot{}), *id);
  if (!profile) co_return answer_failure(profile.error());
  Result<ModPlan> plan = (*plans)->take(*plan_id, *id, *confirmed);
  if (!plan) co_return answer_failure(plan.error().message());
  ModJobProcedure job = [app, apply, plan = std::move(*plan)](const std::filesystem::path& data_dir, const Profile& held,
                                                              const CancelFlag& cancel, const StatusReport& report) mutable {
    return apply(data_dir, held, std::move(plan), *cancel, report,
                 [app](const ModsProgress& progress) { emit_mods_progress(app.get(), progress); });
  };
  // Named first: a temporary that owns the job must not live inside the co_await expression.
  Command request = command::ModJob{*id, std::move(job)};
  co_return answer_core_reply(co_await ask_core(**core, std::move(request)));
}

CommandTask mods_install(CommandCall call) { return install_stored_plan(std::move(call), apply_mod_plan); }

CommandTask mods_removal_plan(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<Uuid> id = call.argument<Uuid>("id");
  if (!id) co_return answer_failure(id.error());
  Result<std::string> project = call.argument<std::string>("project");
  if (!project) co_return answer_failure(project.error());
  const Result<Profile> profile = mod_profile_from(co_await ask_core(**core, command::Snapshot{}), *id);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<std::string> work = [profile = *profile, project = std::move(*project)]() -> Result<std::string> {
    auto game_dir = profile_mods_dir(resolve_data_dir(), profile);
    if (!game_dir) return std::unexpected(game_dir.error());
    auto removed = plan_mod_removal(*game_dir, project);
    if (!removed) return std::unexpected(removed.error());
    return serialize_mod_entries(*removed);
  };
  co_return answer_json(co_await run_blocking(std::move(work)));
}

CommandTask mods_remove(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<Uuid> id = call.argument<Uuid>("id");
  if (!id) co_return answer_failure(id.error());
  Result<std::string> project = call.argument<std::string>("project");
  if (!project) co_return answer_failure(project.error());
  const Result<bool> dependencies = call.argument<bool>("removeDependencies");
  if (!dependencies) co_return answer_failure(dependencies.error());
  const Result<bool> confirmed = call.argument<bool>("confirmed");
  if (!confirmed) co_return answer_failure(confirmed.error());
  if (!*confirmed) co_return answer_failure("Mod kaldırmak için açık onay gerekli.");
  if (Status checked = check_modrinth_id(*project); !checked) co_return answer_failure(checked.error());
  ModJobProcedure job = game_dir_job([project = std::move(*project), with = *dependencies](const auto& game_dir) {
    return remove_mods(game_dir, project, with);
  });
  // Named first: a temporary that owns the job must not live inside the co_await expression.
  Command request = command::ModJob{*id, std::move(job)};
  co_return answer_core_reply(co_await ask_core(**core, std::move(request)));
}

CommandTask mods_set_enabled(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<Uuid> id = call.argument<Uuid>("id");
  if (!id) co_return answer_failure(id.error());
  Result<std::string> project = call.argument<std::string>("project");
  if (!project) co_return answer_failure(project.error());
  const Result<bool> enabled = call.argument<bool>("enabled");
  if (!enabled) co_return answer_failure(enabled.error());
  if (Status checked = check_modrinth_id(*project); !checked) co_return answer_failure(checked.error());
  ModJobProcedure job = game_dir_job([project = std::move(*project), on = *enabled](const auto& game_dir) {
    return set_mod_enabled(game_dir, project, on);
  });
  // Named first: a temporary that owns the job must not live inside the co_await expression.
  Command request = command::ModJob{*id, std::move(job)};
  co_return answer_core_reply(co_await ask_core(**core, std::move(request)));
}

}  // namespace zenvar

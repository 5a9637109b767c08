/*
 * Commands about game versions, in three kinds. Some only turn their arguments into a core command
 * and forward it; others ask the core for its state first and then read the disk on a blocking
 * thread. Installing does both: it settles the plan and the loader version before it sends the
 * core the final command. The list of installed versions comes from one shared subtask, so listing
 * and the single check judge by the same data.
 */
#include "commands/version_commands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "commands/blocking_job.h"
#include "commands/core_forwarding.h"
#include "commands/request_checks.h"
#include "foundation/data_dir.h"
#include "foundation/uuid.h"
#include "game/version_catalog.h"
#include "game/version_ids.h"
#include "loaders/loader_dispatch.h"
#include "mods/performance_plan_store.h"
#include "records/installation_records.h"
#include "records/services/version_manifest.h"

namespace zenvar {
namespace {

// Takes both lists by value, so the blocking thread works on its own data and not on the core's
// reply.
std::vector<InstalledVersion> installed_in_data_folder(std::vector<Profile> profiles,
                                                       std::vector<ManifestVersion> versions) {
  return prepare_installation(resolve_data_dir(), profiles, versions, LoaderDispatch{});
}

// The catalog as the data folder caches it; once it could be read, its refresh starts unless one
// is running, and sends the fresh catalog to the window through `app`.
Result<std::vector<CatalogVersion>> cached_catalog(std::shared_ptr<EventEmitter> app) {
  // Reading comes first and decides: when the cache cannot be read, the error is answered and no
  // refresh starts.
  Result<std::vector<CatalogVersion>> cached = read_version_catalog(resolve_data_dir());
  if (cached) start_catalog_refresh(std::move(app));
  return cached;
}

}  // namespace

// The core is held by reference across two suspensions, so it must outlive the subtask. Both
// callers await it at once with the service found in their call's state.
Subtask<Result<std::vector<InstalledVersion>>> installed_versions(const CoreService& core) {
  // The reply lists every profile, so that each combination finds its Quick profile.
  CoreResult reply = co_await ask_core(core, command::ListProfiles{});
  // The lists are moved out of the reply only after this check, so a failed reply is never opened.
  if (Status loaded = require_loaded_records(reply); !loaded) co_return std::unexpected(loaded.error());
  co_return co_await run_blocking(installed_in_data_folder, std::move(reply->state.profiles),
                                  std::move(reply->state.versions));
}

CommandTask<StateReply> list_versions(Call<RefreshArguments> call) {
  // The unary plus turns the lambda, which captures nothing, into a plain function pointer.
  return forward_with_arguments(std::move(call), +[](RefreshArguments arguments) -> Command {
    return command::ListVersions{arguments.refresh};
  });
}

CommandTask<std::vector<CatalogVersion>> list_version_catalog(Call<NoArguments> call) {
  std::shared_ptr<EventEmitter> app = call.app();
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  // The snapshot serves only as a gate: nothing in it reaches the answer, but the catalog is
  // withheld while the launcher's records are not loaded.
  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  co_return answer_of(co_await run_blocking(cached_catalog, std::move(app)));
}

CommandTask<StateReply> select_version(Call<SelectVersionArguments> call) {
  return forward_with_arguments(std::move(call), +[](SelectVersionArguments arguments) -> Command {
    return command::SelectVersion{std::move(arguments.version_id)};
  });
}

// Checks run from cheap to costly: the call's state and arguments, the plan, the core's state, the
// version, and last the loader version on a blocking thread. The first failure is answered and the
// core gets no install command.
CommandTask<StateReply> install_version(Call<InstallVersionArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<PerformancePlanStore*> plans = call.state<PerformancePlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  Result<InstallVersionArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  std::string mc = std::move(arguments->mc);
  const Loader loader = arguments->loader;
  std::optional<std::string> loader_version = std::move(arguments->loader_version);
  std::optional<PerformancePlan> plan;
  // Without a plan id the install goes on with no plan. With one, a missing confirmation counts as
  // false, and the plan is looked up for this same loader and game version.
  if (arguments->plan_id) {
    Result<PerformancePlan> taken =
        take_pack_plan(**plans, loader, *arguments->plan_id, mc, arguments->confirmed.value_or(false));
    if (!taken) co_return answer_failure(taken.error());
    plan = std::move(*taken);
  }

  const CoreResult profiles = co_await ask_core(**core, command::ListProfiles{});
  // This reply only spares needless work early. The core may change before the install command
  // reaches it, so the answer to that last command is the one that counts.
  if (!profiles) co_return answer_failure(profiles.error());
  // The game running is the core's refusal, which it answers with its own text.
  if (profiles->state.busy || profiles->state.load_failed) co_return answer_failure(profiles->state.status);
  // Checked before the loader version is settled, so an unlisted game version starts no blocking
  // job.
  if (!lists_version(profiles->state, mc)) co_return answer_failure("Desteklenen bir sürüm seçin.");

  // The requested loader version is moved in because the settled one replaces it; mc is not moved,
  // as the combination below still needs it.
  Result<std::optional<std::string>> settled =
      co_await run_blocking(default_loader_version, loader, mc, std::move(loader_version));
  if (!settled) co_return answer_failure(settled.error());
  Command install = command::InstallVersion{Combination{std::move(mc), loader, std::move(*settled)}, std::move(plan)};
  co_return co_await ask_core(**core, std::move(install));
}

// The confirmation travels with the combination to the core; this lambda does not judge it.
CommandTask<StateReply> remove_version(Call<RemoveVersionArguments> call) {
  return forward_with_arguments(std::move(call), +[](RemoveVersionArguments arguments) -> Command {
    return command::RemoveVersion{
        Combination{std::move(arguments.mc), arguments.loader, std::move(arguments.loader_version)},
        arguments.confirmed};
  });
}

CommandTask<std::vector<InstalledVersion>> list_installed_versions(Call<NoArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  co_return answer_of(co_await installed_versions(**core));
}

CommandTask<bool> is_installed(Call<IsInstalledArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<IsInstalledArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  // Both ids are checked before the core is asked, so a malformed one costs no scan of the data
  // folder.
  if (Status id = check_loader_id(arguments->mc); !id) co_return answer_failure(id.error());
  if (arguments->loader_version) {
    if (Status id = check_loader_id(*arguments->loader_version); !id) co_return answer_failure(id.error());
  }

  const Result<std::vector<InstalledVersion>> installed = co_await installed_versions(**core);
  if (!installed) co_return answer_failure(installed.error());
  // Without a loader version, any installed loader version of that game version and loader counts.
  co_return std::ranges::any_of(*installed, [&](const InstalledVersion& entry) {
    // For example, with only loader version 0.15.0 installed, a request for 0.14.0 answers false,
    // while one that names no loader version answers true if mc and loader agree.
    const Combination& combination = entry.combination;
    return combination.mc == arguments->mc && combination.loader == arguments->loader &&
           (!arguments->loader_version || combination.loader_version == arguments->loader_version);
  });
}

}  // namespace zenvar

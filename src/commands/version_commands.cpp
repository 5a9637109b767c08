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

std::vector<InstalledVersion> installed_in_data_folder(std::vector<Profile> profiles,
                                                       std::vector<ManifestVersion> versions) {
  return prepare_installation(resolve_data_dir(), profiles, versions, LoaderDispatch{});
}

// The catalog as the data folder caches it; once it could be read, its refresh starts unless one
// is running, and sends the fresh catalog to the window through `app`.
Result<std::vector<CatalogVersion>> cached_catalog(std::shared_ptr<EventEmitter> app) {
  Result<std::vector<CatalogVersion>> cached = read_version_catalog(resolve_data_dir());
  if (cached) start_catalog_refresh(std::move(app));
  return cached;
}

}  // namespace

Subtask<Result<std::vector<InstalledVersion>>> installed_versions(const CoreService& core) {
  // The reply lists every profile, so that each combination finds its Quick profile.
  CoreResult reply = co_await ask_core(core, command::ListProfiles{});
  if (Status loaded = require_loaded_records(reply); !loaded) co_return std::unexpected(loaded.error());
  co_return co_await run_blocking(installed_in_data_folder, std::move(reply->state.profiles),
                                  std::move(reply->state.versions));
}

CommandTask list_versions(CommandCall call) {
  return forward_with_arguments<bool>(std::move(call), {"refresh"},
                                      [](bool refresh) -> Command { return command::ListVersions{refresh}; });
}

CommandTask list_version_catalog(CommandCall call) {
  std::shared_ptr<EventEmitter> app = call.app();
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  const Result<std::vector<CatalogVersion>> catalog = co_await run_blocking(cached_catalog, std::move(app));
  if (!catalog) co_return answer_failure(catalog.error());
  co_return serialize_catalog_versions(*catalog);
}

CommandTask select_version(CommandCall call) {
  return forward_with_arguments<std::string>(std::move(call), {"versionId"}, [](std::string version_id) -> Command {
    return command::SelectVersion{std::move(version_id)};
  });
}

CommandTask install_version(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<PerformancePlanStore*> plans = call.state<PerformancePlanStore>("plans");
  if (!plans) co_return answer_failure(plans.error());
  std::string mc;
  Loader loader{};
  std::optional<std::string> loader_version;
  std::optional<Uuid> plan_id;
  std::optional<bool> confirmed;  // what the player agreed to, which only a plan needs
  const Status read = read_arguments(call, {"mc", "loader", "loaderVersion", "planId", "confirmed"}, mc, loader,
                                     loader_version, plan_id, confirmed);
  if (!read) co_return answer_failure(read.error());
  std::optional<PerformancePlan> plan;
  if (plan_id) {
    Result<PerformancePlan> taken = take_pack_plan(**plans, loader, *plan_id, mc, confirmed.value_or(false));
    if (!taken) co_return answer_failure(taken.error());
    plan = std::move(*taken);
  }

  const CoreResult profiles = co_await ask_core(**core, command::ListProfiles{});
  if (!profiles) co_return answer_failure(profiles.error());
  // The game running is the core's refusal, which it answers with its own text.
  if (profiles->state.busy || profiles->state.load_failed) co_return answer_failure(profiles->state.status);
  if (!lists_version(profiles->state, mc)) co_return answer_failure("Desteklenen bir sürüm seçin.");

  Result<std::optional<std::string>> settled =
      co_await run_blocking(default_loader_version, loader, mc, std::move(loader_version));
  if (!settled) co_return answer_failure(settled.error());
  Command install = command::InstallVersion{Combination{std::move(mc), loader, std::move(*settled)}, std::move(plan)};
  const CoreResult reply = co_await ask_core(**core, std::move(install));
  co_return answer_core_reply(reply);
}

CommandTask remove_version(CommandCall call) {
  return forward_with_arguments<std::string, Loader, std::optional<std::string>, bool>(
      std::move(call), {"mc", "loader", "loaderVersion", "confirmed"},
      [](std::string mc, Loader loader, std::optional<std::string> loader_version, bool confirmed) -> Command {
        return command::RemoveVersion{Combination{std::move(mc), loader, std::move(loader_version)}, confirmed};
      });
}

CommandTask list_installed_versions(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<std::vector<InstalledVersion>> installed = co_await installed_versions(**core);
  if (!installed) co_return answer_failure(installed.error());
  co_return serialize_installed_versions(*installed);
}

CommandTask is_installed(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  std::string mc;
  Loader loader{};
  std::optional<std::string> loader_version;
  const Status read = read_arguments(call, {"mc", "loader", "loaderVersion"}, mc, loader, loader_version);
  if (!read) co_return answer_failure(read.error());
  if (Status id = check_loader_id(mc); !id) co_return answer_failure(id.error());
  if (loader_version) {
    if (Status id = check_loader_id(*loader_version); !id) co_return answer_failure(id.error());
  }

  const Result<std::vector<InstalledVersion>> installed = co_await installed_versions(**core);
  if (!installed) co_return answer_failure(installed.error());
  // Without a loader version, any installed loader version of that game version and loader counts.
  const bool found = std::ranges::any_of(*installed, [&](const InstalledVersion& entry) {
    const Combination& combination = entry.combination;
    return combination.mc == mc && combination.loader == loader &&
           (!loader_version || combination.loader_version == loader_version);
  });
  co_return std::string(found ? "true" : "false");
}

}  // namespace zenvar

#include "commands/loader_commands.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "foundation/data_dir.h"
#include "loaders/install_record.h"
#include "loaders/loader_dispatch.h"
#include "records/snapshot.h"

namespace zenvar {
namespace {

Result<std::string> loader_versions_answer(const std::vector<ManifestVersion>& versions,
                                           const std::string& minecraft_version, std::optional<Loader> loader) {
  if (std::ranges::find(versions, minecraft_version, &ManifestVersion::id) == versions.end()) {
    return fail("Desteklenen bir Minecraft sürümü seçin.");
  }
  auto list = fetch_loader_versions(minecraft_version, loader);
  if (!list) return std::unexpected(list.error());
  return write_loader_list(*list);
}

std::string profile_statuses_answer(const std::vector<Profile>& profiles,
                                    const std::vector<ManifestVersion>& versions) {
  std::map<Uuid, ProfileStatus> statuses;
  for (const Profile& profile : profiles) {
    statuses[profile.id] = check_install_record(resolve_data_dir(), profile, versions);
  }
  return serialize_profile_statuses(statuses);
}

}  // namespace

CommandTask list_loader_versions(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Result<std::string> minecraft_version = call.argument<std::string>("minecraftVersion");
  if (!minecraft_version) co_return answer_failure(minecraft_version.error());
  const Result<std::optional<Loader>> loader = call.argument<std::optional<Loader>>("loader");
  if (!loader) co_return answer_failure(loader.error());
  CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  // A named job: a lambda's own type may not live in the task across its suspension.
  BlockingWork<std::string> job = [versions = std::move(snapshot->state.versions),
                      minecraft_version = std::move(*minecraft_version),
                      loader = *loader] { return loader_versions_answer(versions, minecraft_version, loader); };
  co_return answer_json(co_await run_blocking(std::move(job)));
}

CommandTask profile_statuses(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  BlockingWork<std::string> job = [profiles = std::move(snapshot->state.profiles),
                      versions = std::move(snapshot->state.versions)]() -> Result<std::string> {
    return profile_statuses_answer(profiles, versions);
  };
  co_return answer_json(co_await run_blocking(std::move(job)));
}

}  // namespace zenvar

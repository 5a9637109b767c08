/*
 * Answers two questions that need both the core's records and slower work. Each command awaits a
 * snapshot, checks it, moves the lists it needs into a job and runs that on the blocking pool. The
 * helpers above the commands are what the jobs execute, and they work only on the lists they are
 * given.
 */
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

Result<LoaderList> loader_versions_answer(const std::vector<ManifestVersion>& versions,
                                          const std::string& minecraft_version, std::optional<Loader> loader) {
  // The id must match exactly: if the list holds "1.20.1" but not "1.20", asking for "1.20" is
  // refused. An empty list refuses every version, and nothing is fetched in either case.
  if (std::ranges::find(versions, minecraft_version, &ManifestVersion::id) == versions.end()) {
    return fail("Desteklenen bir Minecraft sürümü seçin.");
  }
  return fetch_loader_versions(minecraft_version, loader);
}

// Keyed by the profile's id as text.
std::map<std::string, ProfileStatus> profile_statuses_answer(const std::vector<Profile>& profiles,
                                                             const std::vector<ManifestVersion>& versions) {
  std::map<std::string, ProfileStatus> statuses;
  for (const Profile& profile : profiles) {
    // Assigning by key means a repeated id would keep the last profile's status. With no profiles
    // the answer is an empty map.
    statuses[profile.id.to_string()] = check_install_record(resolve_data_dir(), profile, versions);
  }
  return statuses;
}

}  // namespace

CommandTask<LoaderList> list_loader_versions(Call<ListLoaderVersionsArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Result<ListLoaderVersionsArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  // Must stay ahead of the job, which dereferences the snapshot and moves its lists out.
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  // A named job: a lambda's own type may not live in the task across its suspension.
  BlockingWork<LoaderList> job = [versions = std::move(snapshot->state.versions),
                                  minecraft_version = std::move(arguments->minecraft_version),
                                  loader = arguments->loader] {
    return loader_versions_answer(versions, minecraft_version, loader);
  };
  // The job owns its version list and arguments, so it does not reach back into the core while it
  // runs.
  co_return answer_of(co_await run_blocking(std::move(job)));
}

CommandTask<std::map<std::string, ProfileStatus>> profile_statuses(Call<NoArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  // The return type is spelled out because the helper returns a bare map, which must be wrapped in
  // a Result; the job above needs no such help, since its helper already returns one.
  BlockingWork<std::map<std::string, ProfileStatus>> job =
      [profiles = std::move(snapshot->state.profiles),
       versions = std::move(snapshot->state.versions)]() -> Result<std::map<std::string, ProfileStatus>> {
    return profile_statuses_answer(profiles, versions);
  };
  co_return answer_of(co_await run_blocking(std::move(job)));
}

}  // namespace zenvar

#include "commands/curseforge_browse_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/blocking_job.h"
#include "commands/core_forwarding.h"
#include "commands/service_answer.h"
#include "commands/snapshot_profile.h"
#include "platforms/curseforge_keys.h"
#include "platforms/curseforge_projects.h"
#include "platforms/curseforge_search.h"
#include "records/services/curseforge.h"
#include "records/services/search_args.h"

namespace zenvar {

CommandTask curseforge_search(CommandCall call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  Result<CfSearch> search = call.argument<CfSearch>("search");
  if (!search) co_return answer_failure(search.error());
  co_return answer_service_json(co_await run_blocking(search_curseforge, std::cref(**keys), std::move(*search)));
}

CommandTask curseforge_categories(CommandCall call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  Result<std::string> kind = call.argument<std::string>("kind");
  if (!kind) co_return answer_failure(kind.error());
  co_return answer_service_json(
      co_await run_blocking(list_curseforge_categories, std::cref(**keys), std::move(*kind)));
}

CommandTask curseforge_project(CommandCall call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  const Result<std::uint32_t> project = call.argument<std::uint32_t>("project");
  if (!project) co_return answer_failure(project.error());
  if (Status checked = check_curseforge_id(*project); !checked) co_return answer_failure(checked.error());
  co_return answer_service_json(co_await run_blocking(fetch_curseforge_project, std::cref(**keys), *project));
}

CommandTask curseforge_files(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  Uuid profile_id;
  std::uint32_t project = 0;
  std::string kind;
  const Status read = read_arguments(call, {"profile", "project", "kind"}, profile_id, project, kind);
  if (!read) co_return answer_failure(read.error());
  if (Status checked = check_curseforge_id(project); !checked) co_return answer_failure(checked.error());
  Result<Profile> profile = co_await snapshot_profile(**core, profile_id, LoadedRecords::NotRequired);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<std::string> work = [keys = *keys, profile = std::move(*profile), project,
                                    kind = std::move(kind)]() -> Result<std::string> {
    if (auto known = curseforge_class_id(kind); !known) return std::unexpected(known.error());
    // Only a mod must suit the profile's loader; packs suit every loader.
    const std::optional<Loader> loader = kind == "mod" ? std::optional(profile.loader) : std::nullopt;
    auto files = list_curseforge_files(*keys, project, profile.version, loader);
    if (!files) return std::unexpected(files.error());
    return serialize_cf_files(*files);
  };
  co_return answer_json(co_await run_blocking(std::move(work)));
}

}  // namespace zenvar

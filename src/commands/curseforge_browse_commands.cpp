/*
 * Looks up CurseForge data through four coroutines that run in the same order: managed state
 * first, then arguments, then any checks, then the request as blocking work. The first step to
 * fail ends the command with its error, so later steps may dereference the earlier results. The
 * managed CurseForgeKeys is handed over by reference or pointer and never copied, while the
 * arguments a job needs are moved or copied into it. Only curseforge_files also asks the core,
 * because its filter comes from a profile.
 */
#include "commands/curseforge_browse_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "commands/snapshot_profile.h"
#include "platforms/curseforge_keys.h"
#include "platforms/curseforge_projects.h"
#include "platforms/curseforge_search.h"

namespace zenvar {

CommandTask<ServiceAnswer<CurseForgeSearchAnswer>> curseforge_search(Call<CurseForgeSearchArguments> call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  Result<CurseForgeSearchArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  // std::cref keeps run_blocking from copying the keys, and the search is moved out, which is why
  // `arguments` is not const here.
  co_return answer_service<CurseForgeSearchAnswer>(
      co_await run_blocking(search_curseforge, std::cref(**keys), std::move(arguments->search)));
}

CommandTask<ServiceAnswer<CurseForgeCategories>> curseforge_categories(Call<CurseForgeCategoriesArguments> call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  Result<CurseForgeCategoriesArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  co_return answer_service<CurseForgeCategories>(
      co_await run_blocking(list_curseforge_categories, std::cref(**keys), std::move(arguments->kind)));
}

CommandTask<ServiceAnswer<CurseForgeProjectPage>> curseforge_project(Call<CurseForgeProjectArguments> call) {
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  const Result<CurseForgeProjectArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  const std::uint32_t project = arguments->project;
  // Checked before the job is queued, so a refused id costs no pool work and no request.
  if (Status checked = check_curseforge_id(project); !checked) co_return answer_failure(checked.error());
  co_return answer_service<CurseForgeProjectPage>(
      co_await run_blocking(fetch_curseforge_project, std::cref(**keys), project));
}

CommandTask<std::vector<CfFile>> curseforge_files(Call<CurseForgeFilesArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  Result<CurseForgeFilesArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  const std::uint32_t project = arguments->project;
  if (Status checked = check_curseforge_id(project); !checked) co_return answer_failure(checked.error());
  // Looked up only once the project id has passed. The profile supplies the game version and
  // loader that narrow the file list.
  Result<Profile> profile = co_await snapshot_profile(**core, arguments->profile, LoadedRecords::NotRequired);
  if (!profile) co_return answer_failure(profile.error());
  // The job owns its profile and kind, and holds the keys as a plain pointer to the managed value.
  // It is given the named type BlockingWork because a lambda's own type may not live in the
  // coroutine's frame across the co_await.
  BlockingWork<std::vector<CfFile>> work = [keys = *keys, profile = std::move(*profile), project,
                                            kind = std::move(arguments->kind)]() -> Result<std::vector<CfFile>> {
    // Only the lookup's success matters; the id it finds is not used. An unknown kind stops here,
    // before the file list is requested.
    if (auto known = curseforge_class_id(kind); !known) return std::unexpected(known.error());
    // Only a mod must suit the profile's loader; packs suit every loader.
    const std::optional<Loader> loader = kind == "mod" ? std::optional(profile.loader) : std::nullopt;
    // For kind "mod" both the profile's version and its loader filter the list; any other known
    // kind passes std::nullopt, leaving the version alone to filter.
    return list_curseforge_files(*keys, project, profile.version, loader);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

}  // namespace zenvar

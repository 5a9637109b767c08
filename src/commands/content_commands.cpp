#include "commands/content_commands.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/blocking_job.h"
#include "commands/core_forwarding.h"
#include "commands/snapshot_profile.h"
#include "foundation/data_dir.h"
#include "mods/curseforge_plan.h"
#include "platforms/content_folders.h"
#include "platforms/content_install.h"
#include "platforms/curseforge_keys.h"
#include "platforms/curseforge_projects.h"
#include "platforms/modrinth_api.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

// A list of names, or of version summaries, as a compact JSON array.
template <class T>
std::string json_list(const std::vector<T>& values) {
  return json::dump(json::write_json(values), json::Form::Compact);
}

// The installed file's name as a JSON text.
std::string json_name(const std::string& name) { return json::dump(json::write_json(name), json::Form::Compact); }

}  // namespace

CommandTask content_versions(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Uuid profile_id;
  std::string kind;
  std::string project;
  const Status read = read_arguments(call, {"profile", "kind", "project"}, profile_id, kind, project);
  if (!read) co_return answer_failure(read.error());
  if (Status checked = check_modrinth_id(project); !checked) co_return answer_failure(checked.error());
  Result<Profile> profile = co_await snapshot_profile(**core, profile_id, LoadedRecords::NotRequired);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<std::string> work = [kind = std::move(kind), project = std::move(project),
                                    version = std::move(profile->version)]() -> Result<std::string> {
    auto content = parse_content_kind(kind);
    if (!content) return std::unexpected(content.error());
    auto versions = list_content_versions(*content, project, version);
    if (!versions) return std::unexpected(versions.error());
    return json_list(*versions);
  };
  co_return answer_json(co_await run_blocking(std::move(work)));
}

CommandTask content_worlds(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<Uuid> profile_id = call.argument<Uuid>("profile");
  if (!profile_id) co_return answer_failure(profile_id.error());
  Result<Profile> profile = co_await snapshot_profile(**core, *profile_id, LoadedRecords::NotRequired);
  if (!profile) co_return answer_failure(profile.error());
  // The saves folder may sit on a slow disk: it is walked on the blocking pool.
  BlockingWork<std::string> work = [profile = std::move(*profile)]() -> Result<std::string> {
    return json_list(list_worlds(resolve_data_dir(), profile));
  };
  co_return answer_json(co_await run_blocking(std::move(work)));
}

CommandTask content_installed(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Uuid profile_id;
  std::string kind;
  std::optional<std::string> world;
  const Status read = read_arguments(call, {"profile", "kind", "world"}, profile_id, kind, world);
  if (!read) co_return answer_failure(read.error());
  Result<Profile> profile = co_await snapshot_profile(**core, profile_id, LoadedRecords::NotRequired);
  if (!profile) co_return answer_failure(profile.error());
  const Result<ContentKind> content = parse_content_kind(kind);
  if (!content) co_return answer_failure(content.error());
  BlockingWork<std::string> work = [profile = std::move(*profile), content = *content,
                                    world = std::move(world)]() -> Result<std::string> {
    return json_list(list_installed_content(resolve_data_dir(), profile, content, world));
  };
  co_return answer_json(co_await run_blocking(std::move(work)));
}

CommandTask content_install(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Uuid profile_id;
  std::string kind;
  std::string project;
  std::string version;
  std::optional<std::string> world;
  const Status read = read_arguments(call, {"profile", "kind", "project", "version", "world"}, profile_id, kind,
                                     project, version, world);
  if (!read) co_return answer_failure(read.error());
  for (const std::string& id : {project, version}) {
    if (Status checked = check_modrinth_id(id); !checked) co_return answer_failure(checked.error());
  }
  Result<Profile> profile = co_await snapshot_profile(**core, profile_id, LoadedRecords::Required);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<std::string> work = [profile = std::move(*profile), kind = std::move(kind), project = std::move(project),
                                    version = std::move(version), world = std::move(world)]() -> Result<std::string> {
    auto content = parse_content_kind(kind);
    if (!content) return std::unexpected(content.error());
    auto installed = install_modrinth_content(resolve_data_dir(), profile, *content, project, version, world);
    if (!installed) return std::unexpected(installed.error());
    return json_name(*installed);
  };
  co_return answer_json(co_await run_blocking(std::move(work)));
}

CommandTask curseforge_content_install(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  Uuid profile_id;
  std::string kind;
  std::uint32_t project = 0;
  std::uint32_t file = 0;
  std::optional<std::string> world;
  const Status read = read_arguments(call, {"profile", "kind", "project", "file", "world"}, profile_id, kind, project,
                                     file, world);
  if (!read) co_return answer_failure(read.error());
  for (const std::uint32_t id : {project, file}) {
    if (Status checked = check_curseforge_id(id); !checked) co_return answer_failure(checked.error());
  }
  Result<Profile> profile = co_await snapshot_profile(**core, profile_id, LoadedRecords::Required);
  if (!profile) co_return answer_failure(profile.error());
  BlockingWork<std::string> work = [keys = *keys, profile = std::move(*profile), kind = std::move(kind), project, file,
                                    world = std::move(world)]() -> Result<std::string> {
    auto content = parse_content_kind(kind);
    if (!content) return std::unexpected(content.error());
    auto installed = install_curseforge_file(*keys, resolve_data_dir(), profile, *content, project, file, world);
    if (!installed) return std::unexpected(installed.error());
    return json_name(installed->filename);
  };
  co_return answer_json(co_await run_blocking(std::move(work)));
}

}  // namespace zenvar

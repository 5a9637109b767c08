/*
 * Lists, inspects and installs content packs for one profile, each command being a coroutine with
 * the same path. It takes its state handles, reads the arguments, checks the platform ids where it
 * has them, and awaits the profile from a core snapshot. Then it moves what it needs into a job,
 * and awaits that job on the blocking pool. The first failure on the way becomes the answer and
 * the later steps do not run. Jobs own their captured data, so they share nothing with the
 * coroutine's frame.
 */
#include "commands/content_commands.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "commands/snapshot_profile.h"
#include "foundation/data_dir.h"
#include "mods/curseforge_plan.h"
#include "platforms/content_folders.h"
#include "platforms/content_install.h"
#include "platforms/curseforge_keys.h"
#include "platforms/curseforge_projects.h"
#include "platforms/modrinth_api.h"

namespace zenvar {

CommandTask<std::vector<ContentVersionEntry>> content_versions(Call<ContentVersionsArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Result<ContentVersionsArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  // Checked before the first suspension, so a malformed project id is answered without a core
  // request.
  if (Status checked = check_modrinth_id(arguments->project); !checked) co_return answer_failure(checked.error());
  // The commands that only read pass NotRequired here, while the two installs, which add files to
  // the profile, pass Required.
  Result<Profile> profile = co_await snapshot_profile(**core, arguments->profile, LoadedRecords::NotRequired);
  if (!profile) co_return answer_failure(profile.error());
  // Only the profile's version is taken, since the listing needs nothing else of it. The strings
  // are moved, so arguments and profile must not be read after this statement.
  BlockingWork<std::vector<ContentVersionEntry>> work =
      [kind = std::move(arguments->kind), project = std::move(arguments->project),
       version = std::move(profile->version)]() -> Result<std::vector<ContentVersionEntry>> {
    // The kind is parsed inside the job, so an unknown kind is reported only after the profile has
    // been found.
    auto content = parse_content_kind(kind);
    if (!content) return std::unexpected(content.error());
    return list_content_versions(*content, project, version);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

CommandTask<std::vector<std::string>> content_worlds(Call<ContentWorldsArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<ContentWorldsArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  Result<Profile> profile = co_await snapshot_profile(**core, arguments->profile, LoadedRecords::NotRequired);
  if (!profile) co_return answer_failure(profile.error());
  // The saves folder may sit on a slow disk: it is walked on the blocking pool.
  BlockingWork<std::vector<std::string>> work = [profile = std::move(*profile)]() -> Result<std::vector<std::string>> {
    return list_worlds(resolve_data_dir(), profile);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

CommandTask<std::vector<std::string>> content_installed(Call<ContentInstalledArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Result<ContentInstalledArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  Result<Profile> profile = co_await snapshot_profile(**core, arguments->profile, LoadedRecords::NotRequired);
  if (!profile) co_return answer_failure(profile.error());
  // Parsed here and not in the job, unlike in the other commands: a bad kind is answered without
  // using the blocking pool, and the job captures the parsed value.
  const Result<ContentKind> content = parse_content_kind(arguments->kind);
  if (!content) co_return answer_failure(content.error());
  // The world stays optional all the way down; when the page leaves it out, the listing receives
  // an empty optional.
  BlockingWork<std::vector<std::string>> work = [profile = std::move(*profile), content = *content,
                                                 world = std::move(arguments->world)]() -> Result<std::vector<std::string>> {
    return list_installed_content(resolve_data_dir(), profile, content, world);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

CommandTask<std::string> content_install(Call<ContentInstallArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Result<ContentInstallArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  // The braced list holds copies of both strings, so the originals are still whole when the
  // arguments are moved into the job. The project is checked first, and its error wins if both ids
  // are bad.
  for (const std::string& id : {arguments->project, arguments->version}) {
    if (Status checked = check_modrinth_id(id); !checked) co_return answer_failure(checked.error());
  }
  Result<Profile> profile = co_await snapshot_profile(**core, arguments->profile, LoadedRecords::Required);
  if (!profile) co_return answer_failure(profile.error());
  // The capture named arguments is the plain record and hides the outer Result, which is why the
  // job uses a dot where the coroutine uses an arrow.
  BlockingWork<std::string> work = [profile = std::move(*profile),
                                    arguments = std::move(*arguments)]() -> Result<std::string> {
    auto content = parse_content_kind(arguments.kind);
    if (!content) return std::unexpected(content.error());
    return install_modrinth_content(resolve_data_dir(), profile, *content, arguments.project, arguments.version,
                                    arguments.world);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

CommandTask<std::string> curseforge_content_install(Call<CurseForgeContentInstallArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  // The second state handle, taken before the arguments are read, so a missing one is reported
  // ahead of any argument error.
  const Result<CurseForgeKeys*> keys = call.state<CurseForgeKeys>("keys");
  if (!keys) co_return answer_failure(keys.error());
  Result<CurseForgeContentInstallArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  // Both numbers are checked before the snapshot is requested, project first, as with the Modrinth
  // ids.
  for (const std::uint32_t id : {arguments->project, arguments->file}) {
    if (Status checked = check_curseforge_id(id); !checked) co_return answer_failure(checked.error());
  }
  Result<Profile> profile = co_await snapshot_profile(**core, arguments->profile, LoadedRecords::Required);
  if (!profile) co_return answer_failure(profile.error());
  // The keys are captured as a pointer, not a copy: the object they point to must outlive the job.
  // The profile and arguments are owned by the job.
  BlockingWork<std::string> work = [keys = *keys, profile = std::move(*profile),
                                    arguments = std::move(*arguments)]() -> Result<std::string> {
    auto content = parse_content_kind(arguments.kind);
    if (!content) return std::unexpected(content.error());
    auto installed = install_curseforge_file(*keys, resolve_data_dir(), profile, *content, arguments.project,
                                             arguments.file, arguments.world);
    if (!installed) return std::unexpected(installed.error());
    // The install returns a record, but the page gets only the file's name, matching the answer of
    // the Modrinth install.
    return std::move(installed->filename);
  };
  co_return answer_of(co_await run_blocking(std::move(work)));
}

}  // namespace zenvar

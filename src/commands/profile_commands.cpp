#include "commands/profile_commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "commands/blocking_job.h"
#include "commands/core_forwarding.h"
#include "commands/request_checks.h"
#include "core/command_lookups.h"
#include "foundation/uuid.h"
#include "loaders/loader_dispatch.h"
#include "records/profile.h"
#include "records/snapshot.h"

namespace zenvar {

CommandTask list_profiles(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<std::optional<ProfileKind>> kind = call.argument<std::optional<ProfileKind>>("kind");
  if (!kind) co_return answer_failure(kind.error());
  const ProfileKind wanted = kind->value_or(ProfileKind::Custom);
  // The core lists every profile here, Quick and Custom, in list order.
  CoreResult reply = co_await ask_core(**core, command::ListProfiles{});
  if (reply) std::erase_if(reply->state.profiles, [wanted](const Profile& profile) { return profile.kind != wanted; });
  co_return answer_core_reply(reply);
}

CommandTask create_profile(CommandCall call) {
  return forward_with_arguments<std::string, std::string>(
      std::move(call), {"name", "versionId"}, [](std::string name, std::string version_id) -> Command {
        return command::CreateProfile{std::move(name), std::move(version_id)};
      });
}

CommandTask select_profile(CommandCall call) {
  return forward_with_arguments<Uuid>(std::move(call), {"id"},
                                      [](Uuid id) -> Command { return command::SelectProfile{id}; });
}

CommandTask rename_profile(CommandCall call) {
  return forward_with_arguments<Uuid, std::string>(std::move(call), {"id", "name"},
                                                   [](Uuid id, std::string name) -> Command {
                                                     return command::RenameProfile{id, std::move(name)};
                                                   });
}

CommandTask copy_profile(CommandCall call) {
  return forward_with_arguments<Uuid, std::string>(std::move(call), {"id", "name"},
                                                   [](Uuid id, std::string name) -> Command {
                                                     return command::CopyProfile{id, std::move(name)};
                                                   });
}

CommandTask install_profile(CommandCall call) {
  return forward_with_arguments<Uuid>(std::move(call), {"id"},
                                      [](Uuid id) -> Command { return command::InstallProfile{id}; });
}

CommandTask remove_profile(CommandCall call) {
  return forward_with_arguments<Uuid>(std::move(call), {"id"},
                                      [](Uuid id) -> Command { return command::RemoveProfile{id}; });
}

CommandTask profile_action(CommandCall call) {
  return forward_with_arguments<Uuid, ProfileOperation>(std::move(call), {"id", "operation"},
                                                        [](Uuid id, ProfileOperation operation) -> Command {
                                                          return command::ProfileAction{id, operation};
                                                        });
}

CommandTask set_profile_loader(CommandCall call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Uuid id;
  Loader loader{};
  std::optional<std::string> loader_version;
  const Status read = read_arguments(call, {"id", "loader", "loaderVersion"}, id, loader, loader_version);
  if (!read) co_return answer_failure(read.error());

  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  const AppState& state = snapshot->state;
  if (Status idle = require_idle(state); !idle) co_return answer_failure(idle.error());
  // A snapshot lists only the custom profiles: a Quick profile's loader is its combination's.
  const auto profile = std::ranges::find(state.profiles, id, &Profile::id);
  if (profile == state.profiles.end()) co_return answer_failure(std::string(kProfileNotFoundText));
  // The core refuses the change when the profile's version is no longer the one read here.
  std::string version = profile->version;

  if (loader == Loader::Vanilla) {
    if (loader_version) co_return answer_failure("Vanilla için loader sürümü verilmez.");
  } else {
    if (!lists_version(state, version)) co_return answer_failure(std::string(kUnsupportedVersionText));
    Result<std::optional<std::string>> settled =
        co_await run_blocking(default_loader_version, loader, version, std::move(loader_version));
    if (!settled) co_return answer_failure(settled.error());
    loader_version = std::move(*settled);
  }
  Command change = command::SetProfileLoader{id, std::move(version), loader, std::move(loader_version)};
  const CoreResult reply = co_await ask_core(**core, std::move(change));
  co_return answer_core_reply(reply);
}

}  // namespace zenvar

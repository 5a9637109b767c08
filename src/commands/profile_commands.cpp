/*
 * Turns the interface's profile requests into core commands and answers with the state the core
 * sends back. Seven of the commands hand their call to forward_with_arguments together with a
 * small function that builds the command from the parsed arguments. list_profiles and
 * set_profile_loader are coroutines of their own, because one trims the reply and the other needs
 * several awaits. set_profile_loader reads a snapshot, checks it, settles the loader version on
 * the blocking pool and only then sends the change, so the core's state may move on between the
 * two requests.
 */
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

CommandTask<StateReply> list_profiles(Call<ListProfilesArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  const Result<ListProfilesArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  const ProfileKind wanted = arguments->kind.value_or(ProfileKind::Custom);
  // The core lists every profile here, Quick and Custom, in list order.
  CoreResult reply = co_await ask_core(**core, command::ListProfiles{});
  // A failed reply holds no state, so it skips the filter and is returned as it is. With the
  // profiles Quick, Custom, Quick and no kind in the request, only the Custom one stays.
  if (reply) std::erase_if(reply->state.profiles, [wanted](const Profile& profile) { return profile.kind != wanted; });
  co_return reply;
}

CommandTask<StateReply> create_profile(Call<CreateProfileArguments> call) {
  // The arguments arrive by value, so their strings can be moved into the command. The unary plus
  // turns the captureless lambda into a plain function pointer.
  return forward_with_arguments(std::move(call), +[](CreateProfileArguments arguments) -> Command {
    return command::CreateProfile{std::move(arguments.name), std::move(arguments.version_id)};
  });
}

CommandTask<StateReply> select_profile(Call<IdArguments> call) {
  return forward_with_arguments(std::move(call),
                                +[](IdArguments arguments) -> Command { return command::SelectProfile{arguments.id}; });
}

CommandTask<StateReply> rename_profile(Call<ProfileNameArguments> call) {
  return forward_with_arguments(std::move(call), +[](ProfileNameArguments arguments) -> Command {
    return command::RenameProfile{arguments.id, std::move(arguments.name)};
  });
}

CommandTask<StateReply> copy_profile(Call<ProfileNameArguments> call) {
  return forward_with_arguments(std::move(call), +[](ProfileNameArguments arguments) -> Command {
    return command::CopyProfile{arguments.id, std::move(arguments.name)};
  });
}

CommandTask<StateReply> install_profile(Call<IdArguments> call) {
  return forward_with_arguments(
      std::move(call), +[](IdArguments arguments) -> Command { return command::InstallProfile{arguments.id}; });
}

CommandTask<StateReply> remove_profile(Call<IdArguments> call) {
  return forward_with_arguments(std::move(call),
                                +[](IdArguments arguments) -> Command { return command::RemoveProfile{arguments.id}; });
}

CommandTask<StateReply> profile_action(Call<ProfileActionArguments> call) {
  return forward_with_arguments(std::move(call), +[](ProfileActionArguments arguments) -> Command {
    return command::ProfileAction{arguments.id, arguments.operation};
  });
}

CommandTask<StateReply> set_profile_loader(Call<SetProfileLoaderArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  Result<SetProfileLoaderArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  const Uuid id = arguments->id;
  const Loader loader = arguments->loader;
  std::optional<std::string> loader_version = std::move(arguments->loader_version);

  const CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  // This must come before snapshot->state is read: it is the only place here where a failed reply
  // is turned away.
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  const AppState& state = snapshot->state;
  if (Status idle = require_idle(state); !idle) co_return answer_failure(idle.error());
  // A snapshot lists only the custom profiles: a Quick profile's loader is its combination's.
  const auto profile = std::ranges::find(state.profiles, id, &Profile::id);
  if (profile == state.profiles.end()) co_return answer_failure(std::string(kProfileNotFoundText));
  // The core refuses the change when the profile's version is no longer the one read here.
  std::string version = profile->version;

  if (loader == Loader::Vanilla) {
    // Vanilla goes on with no loader version and skips both the version list and the blocking job;
    // a version sent along is refused rather than silently dropped.
    if (loader_version) co_return answer_failure("Vanilla için loader sürümü verilmez.");
  } else {
    if (!lists_version(state, version)) co_return answer_failure(std::string(kUnsupportedVersionText));
    // version is passed as a copy because the command below still needs it, while loader_version
    // can be moved away since the settled value replaces it.
    Result<std::optional<std::string>> settled =
        co_await run_blocking(default_loader_version, loader, version, std::move(loader_version));
    if (!settled) co_return answer_failure(settled.error());
    loader_version = std::move(*settled);
  }
  Command change = command::SetProfileLoader{id, std::move(version), loader, std::move(loader_version)};
  co_return co_await ask_core(**core, std::move(change));
}

}  // namespace zenvar

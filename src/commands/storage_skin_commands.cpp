#include "commands/storage_skin_commands.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "auth/player_skins.h"
#include "commands/blocking_job.h"
#include "commands/core_reply.h"
#include "foundation/data_dir.h"
#include "foundation/disk_usage.h"
#include "profiles/backups.h"
#include "profiles/profile_folders.h"
#include "records/usage_records.h"

namespace zenvar {
namespace {

// The blocking job of storage_usage: every size read afresh from the disk.
StorageUsage measure_profiles(const std::vector<Profile>& profiles) {
  const std::filesystem::path data_dir = resolve_data_dir();
  std::vector<ProfileLocation> locations;
  locations.reserve(profiles.size());
  for (const Profile& profile : profiles) {
    locations.push_back(ProfileLocation{profile.id, profile.name, profile_game_dir(data_dir, profile)});
  }
  StorageUsage usage = measure_storage(data_dir, locations);
  // Each profile's settings backups, counted as a restore finds them; a folder that cannot be
  // looked at gives no count, for the restore to try and say why.
  for (ProfileUsage& entry : usage.profiles) {
    const auto profile = std::ranges::find(profiles, entry.id, &Profile::id);
    if (profile == profiles.end()) continue;
    auto backups = list_backups(data_dir, *profile);
    entry.backups = backups ? std::optional(static_cast<std::uint32_t>(backups->size())) : std::nullopt;
  }
  return usage;
}

// The blocking job of player_skin.
Result<std::optional<Skin>> look_up_skin(const std::string& name, const std::optional<std::string>& uuid) {
  return fetch_player_skin(resolve_data_dir(), name, uuid);
}

}  // namespace

CommandTask<StorageUsage> storage_usage(Call<NoArguments> call) {
  const Result<CoreService*> core = call.state<CoreService>("state");
  if (!core) co_return answer_failure(core.error());
  CoreResult snapshot = co_await ask_core(**core, command::Snapshot{});
  if (Status loaded = require_loaded_records(snapshot); !loaded) co_return answer_failure(loaded.error());
  std::vector<Profile> profiles = std::move(snapshot->state.profiles);
  if (snapshot->state.quick_profile) profiles.push_back(std::move(*snapshot->state.quick_profile));
  // Bound, not captured by a lambda: a coroutine's frame cannot hold a type without linkage.
  Result<StorageUsage> usage = co_await run_blocking(std::bind_front(measure_profiles, std::move(profiles)));
  if (!usage) co_return answer_failure(usage.error());
  co_return std::move(*usage);
}

CommandTask<std::optional<Skin>> player_skin(Call<PlayerSkinArguments> call) {
  Result<PlayerSkinArguments> arguments = call.arguments();
  if (!arguments) co_return answer_failure(arguments.error());
  Result<std::optional<Skin>> skin =
      co_await run_blocking(std::bind_front(look_up_skin, std::move(arguments->name), std::move(arguments->uuid)));
  if (!skin) co_return answer_failure(skin.error());
  co_return std::move(*skin);
}

}  // namespace zenvar

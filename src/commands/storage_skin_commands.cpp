#include "commands/storage_skin_commands.h"

#include "auth/player_skins.h"
#include "foundation/data_dir.h"
#include "foundation/disk_usage.h"
#include "profiles/profile_folders.h"
#include "records/usage_records.h"

namespace zenvar {

Result<std::vector<Profile>> storage_profiles(const CoreService& state) {
  CoreResult reply = core_request(state, command::Snapshot{}).wait();
  if (!reply) return fail(std::move(reply.error()));
  AppState& snapshot = reply->state;
  if (snapshot.load_failed) return fail(std::move(snapshot.status));
  std::vector<Profile> profiles = std::move(snapshot.profiles);
  if (snapshot.quick_profile) profiles.push_back(std::move(*snapshot.quick_profile));
  return profiles;
}

std::string storage_usage_report(std::vector<Profile> profiles) {
  const std::filesystem::path data_dir = resolve_data_dir();
  std::vector<ProfileLocation> locations;
  locations.reserve(profiles.size());
  for (Profile& profile : profiles) {
    std::filesystem::path game_dir = profile_game_dir(data_dir, profile);
    locations.push_back(ProfileLocation{profile.id, std::move(profile.name), std::move(game_dir)});
  }
  return serialize_storage_usage(measure_storage(data_dir, locations));
}

Result<std::string> player_skin(std::string name, std::optional<std::string> uuid) {
  auto skin = fetch_player_skin(resolve_data_dir(), name, uuid);
  if (!skin) return std::unexpected(skin.error());
  return serialize_skin(*skin);
}

}  // namespace zenvar

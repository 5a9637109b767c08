#include "commands/loader_commands.h"

#include <algorithm>
#include <map>

#include "loaders/install_record.h"
#include "loaders/loader_dispatch.h"
#include "records/snapshot.h"

namespace zenvar {

Result<std::string> loader_versions_answer(std::span<const ManifestVersion> versions,
                                           std::string_view minecraft_version, std::optional<Loader> loader) {
  if (std::ranges::find(versions, minecraft_version, &ManifestVersion::id) == versions.end()) {
    return fail("Desteklenen bir Minecraft sürümü seçin.");
  }
  auto list = fetch_loader_versions(minecraft_version, loader);
  if (!list) return std::unexpected(list.error());
  return write_loader_list(*list);
}

std::string profile_statuses_answer(const std::filesystem::path& data_dir, std::span<const Profile> profiles,
                                    std::span<const ManifestVersion> versions) {
  std::map<Uuid, ProfileStatus> statuses;
  for (const Profile& profile : profiles) statuses[profile.id] = check_install_record(data_dir, profile, versions);
  return serialize_profile_statuses(statuses);
}

}  // namespace zenvar

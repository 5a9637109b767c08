/*
 * Merges the profiles recorded on disk into a copy of the caller's state and hands that copy back
 * only after it has been saved, so a failed scan or save leaves the caller with nothing to adopt.
 */
#include "profiles/profile_recovery.h"

#include <algorithm>
#include <fmt/format.h>

#include "profiles/profile_folders.h"
#include "records/settings_store.h"

namespace zenvar {

ProfileRecovery recover_unlisted_profiles(const std::filesystem::path& data_dir, const State& state) {
  auto on_disk = read_profile_marker(data_dir);
  if (!on_disk) return {fmt::format("Profil kurtarma başarısız: {}", on_disk.error().text()), std::nullopt};

  State recovered = state;
  std::size_t added = 0;
  for (Profile& profile : *on_disk) {
    // The search covers the growing list, so an id met twice on disk is added once.
    const bool listed = std::any_of(recovered.profiles.begin(), recovered.profiles.end(),
                                    [&](const Profile& listed_profile) { return listed_profile.id == profile.id; });
    if (listed) continue;
    recovered.profiles.push_back(std::move(profile));
    ++added;
  }
  if (added == 0) return {"Diskte listede olmayan bir profil bulunamadı.", std::nullopt};

  // At least one profile was appended, so front() exists; a selected id that matches no profile is
  // kept.
  if (!recovered.selected_profile) recovered.selected_profile = recovered.profiles.front().id;
  if (auto saved = write_settings_file(recovered, data_dir, write_profile_marker); !saved) {
    return {fmt::format("Profiller kaydedilemedi: {}", saved.error().text()), std::nullopt};
  }
  return {fmt::format("{} profil disk kayıtlarından geri getirildi. Oyun ayarları ve dünyalar korundu.", added),
          std::move(recovered)};
}

}  // namespace zenvar

/*
 * Edits the app's profile records and keeps the chosen game version in step with them. Changes go
 * through a clone of the records that is handed to `save_records`. Creating, removing or changing
 * a version moves `selected_version` only after that save took, while selecting a profile sets it
 * beforehand. Recovery instead takes over records it is handed, and starts the version-list job
 * when no versions are held.
 */
#include "core/profile_actions.h"

#include <algorithm>
#include <utility>
#include <fmt/format.h>

#include "core/job_start.h"
#include "foundation/text.h"
#include "foundation/uuid.h"
#include "profiles/profile_folders.h"
#include "profiles/profile_recovery.h"

namespace zenvar {
namespace {

// Counted in Unicode scalar values after trimming, not in bytes: forty "ş" take 80 bytes in UTF-8
// and still fit.
constexpr std::size_t kMaxNewProfileNameCharacters = 40;

// After a removal: the version of the newly selected profile, else the first listed version.
std::optional<ManifestVersion> version_after_removal(const App& app) {
  // Reads the selection from the live records, so the removal must be saved first. A profile whose
  // version is not listed falls through to the first listed one.
  if (const auto profile = selected_profile(app.records)) {
    if (auto found = find_listed_version(app, profile->version)) return found;
  }
  if (app.versions.empty()) return std::nullopt;
  return app.versions.front();
}

}  // namespace

std::optional<ManifestVersion> find_listed_version(const App& app, std::string_view id) {
  const auto found = std::ranges::find(app.versions, id, &ManifestVersion::id);
  if (found == app.versions.end()) return std::nullopt;
  return *found;
}

// `selected_version` ends up empty when the list lacks the profile's version.
void select_profile(App& app, const Profile& profile) {
  app.java_status.reset();
  // A confirmation given for one profile must not carry over to another.
  app.restore_confirmed = false;
  app.selected_version = find_listed_version(app, profile.version);
  State updated = clone_state(app.records);
  updated.selected_profile = profile.id;
  save_records(app, std::move(updated));
}

void select_version(App& app, ManifestVersion version) {
  app.java_status.reset();
  const auto profile = selected_profile(app.records);
  if (profile && profile->version != version.id) {
    // The game rewrites its settings for another version; keep the current ones first.
    if (auto backup = app.neighbours->backup_profile_settings(app.data_dir, *profile); !backup) {
      // Only an error stops the change, before the records are touched. A profile without settings
      // gives a success holding nothing and goes on.
      set_status(app, fmt::format("Sürüm değiştirilmedi; önce ayar yedeği sorunu çözülmeli: {}", backup.error().text()));
      return;
    }
  }
  State updated = clone_state(app.records);
  if (profile) {
    // The clone's own entry has to be edited; a change to `profile` would not reach what is saved.
    const auto listed = std::ranges::find(updated.profiles, profile->id, &Profile::id);
    if (listed != updated.profiles.end()) listed->version = version.id;
  }
  if (!save_records(app, std::move(updated))) return;
  app.selected_version = std::move(version);
}

void create_profile(App& app) {
  app.restore_confirmed = false;
  const std::string_view name = trim_unicode_whitespace(app.profile_name);
  if (name.empty() || count_scalar_values(name) > kMaxNewProfileNameCharacters) {
    set_status(app, "Profil adı 1–40 karakter olmalı.");
    return;
  }
  // A version picked for the new profile wins over the app's selected one.
  const auto& chosen = app.profile_version ? app.profile_version : app.selected_version;
  if (!chosen) {
    set_status(app, "Önce bir sürüm seçin.");
    return;
  }
  // Copied because `chosen` may refer to `profile_version`, which is reset below.
  ManifestVersion version = *chosen;
  Profile profile{
      .appearance = Appearance{},
      .kind = ProfileKind::Custom,
      .id = Uuid::random_v4(),
      .name = std::string(name),
      .version = version.id,
      .loader = Loader::Vanilla,
      .loader_version = std::nullopt,
  };
  State updated = clone_state(app.records);
  updated.selected_profile = profile.id;
  updated.profiles.push_back(std::move(profile));
  // A failed save keeps the typed name and picked version for another try.
  if (!save_records(app, std::move(updated))) return;
  app.selected_version = std::move(version);
  app.profile_version.reset();
  app.profile_name.clear();
  set_status(app, "Oyun profili oluşturuldu. Dünyalar bu profile özel klasörde tutulacak.");
}

void remove_selected_profile(App& app) {
  app.restore_confirmed = false;
  const auto profile = selected_profile(app.records);
  if (!profile) return;
  State updated = clone_state(app.records);
  std::erase_if(updated.profiles, [&](const Profile& listed) { return listed.id == profile->id; });
  // Taken after the erase: removing B from A, B, C selects A, and removing the last profile
  // selects none.
  updated.selected_profile = updated.profiles.empty() ? std::nullopt : std::optional(updated.profiles.front().id);
  if (!save_records(app, std::move(updated))) return;
  app.selected_version = version_after_removal(app);
  set_status(app, "Profil listeden kaldırıldı. Dünyalar ve oyun dosyaları silinmedi.");
}

void find_unlisted_profiles(App& app) {
  ProfileRecovery recovery = recover_unlisted_profiles(app.data_dir, app.records);
  const bool adopted = recovery.state.has_value();
  if (adopted) {
    app.records = std::move(*recovery.state);
    app.load_failed = false;
    app.records_error.reset();
    ++app.revision;
    const auto profile = selected_profile(app.records);
    app.selected_version = profile ? find_listed_version(app, profile->version) : std::nullopt;
  }
  set_status(app, std::move(recovery.status));
  // With no versions held, the lookup above found nothing, so the list is requested now.
  if (adopted && app.versions.empty()) start_version_list_job(app, begin_job(app));
}

void start_version_list_job(App& app, std::uint64_t number) {
  app.busy = true;
  start_core_job(app, number, job::VersionList{
                          .events = app.event_sender,
                          .data_dir = app.data_dir,
                          .profiles = app.records.profiles,
                          .lock = app.instance_lock,
                      });
}

}  // namespace zenvar

/*
 * Carries out profile commands and turns each outcome into a reply. Input and lookups are checked
 * first, so a refusal comes before the command's own changes. After that a command sends actions
 * to the core, hands over to another command, saves an edited clone of the records, adopts records
 * written elsewhere, or starts a job. Jobs are built between `begin_command_job`, which supplies
 * their shared parts, and `finish_command_job`, which takes the finished job and gives the reply.
 */
#include "core/profile_commands.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/actions.h"
#include "core/command_lookups.h"
#include "core/handle_command.h"
#include "foundation/text.h"
#include "game/version_ids.h"
#include "profiles/backup_restore.h"
#include "profiles/profile_creation.h"
#include "profiles/profile_folders.h"
#include "profiles/profile_pictures.h"
#include "records/settings_store.h"

namespace zenvar {

namespace {

constexpr std::size_t kProfileNameLimit = 40;
// Applies to `CreateLoaderProfile` alone; creating, configuring, renaming and copying use the
// limit of 40.
constexpr std::size_t kLoaderProfileNameLimit = 32;

constexpr std::string_view kQuickOnlyText = "Quick girişi seçin.";
constexpr std::string_view kBadLoaderVersionText = "Yükleyici sürümü geçersiz.";
constexpr std::string_view kNoSelectedProfileText = "Bir profil seçin.";

// Makes the profile the selected one when it is not; false (the status says why) when the
// selection did not take.
bool select_profile_first(App& app, const Profile& profile) {
  // The action's own result is not used: whether the selection took is read back from the records,
  // by comparing ids before and after.
  if (app.records.selected_profile == profile.id) return true;
  handle_action(app, action::SelectProfile{profile});
  return app.records.selected_profile == profile.id;
}

// A new Custom profile of a creating command: its trimmed name, its game version and loader.
Profile new_custom_profile(std::string_view name, std::string version_id, Loader loader,
                           std::optional<std::string> loader_version, Appearance appearance) {
  Profile profile;
  profile.appearance = std::move(appearance);
  profile.kind = ProfileKind::Custom;
  profile.id = Uuid::random_v4();
  // Validation sees the name as typed, while the profile stores it trimmed.
  profile.name = std::string(trim_unicode_whitespace(name));
  profile.version = std::move(version_id);
  profile.loader = loader;
  profile.loader_version = std::move(loader_version);
  return profile;
}

bool lists_selected_profile(const App& app) { return selected_profile(app.records).has_value(); }

}  // namespace

CoreResult carry_out(App& app, command::SelectQuick command) {
  auto profile = find_profile(app, command.id);
  if (!profile) return refusal(profile.error());
  if (profile->kind != ProfileKind::Quick) return refusal(kQuickOnlyText);
  return run_with_save_rule(app, action::SelectProfile{std::move(*profile)});
}

CoreResult carry_out(App& app, command::LaunchQuick command) {
  auto profile = find_profile(app, command.id);
  if (!profile) return refusal(profile.error());
  if (profile->kind != ProfileKind::Quick) return refusal(kQuickOnlyText);
  // Goes on as an ordinary profile action, which looks the profile up again by id, selects it and
  // then launches the game.
  return handle_command(app, command::ProfileAction{command.id, ProfileOperation::Play});
}

CoreResult carry_out(App& app, command::ProfileAction command) {
  auto profile = find_profile(app, command.id);
  if (!profile) return refusal(profile.error());
  // The commands below carry no profile id and work on the selected profile. Going on after a
  // failed selection would play, back up or open a different one.
  if (!select_profile_first(app, *profile)) return status_error(app);
  switch (command.operation) {
    case ProfileOperation::Play:
      return handle_command(app, command::LaunchGame{});
    case ProfileOperation::Backup:
      return handle_command(app, command::BackupProfile{});
    case ProfileOperation::Folder:
      return handle_command(app, command::OpenFolder{FolderTarget::Profile});
  }
  // Each case above returns. A new `ProfileOperation` needs its own case, since reaching this line
  // is undefined behaviour.
  std::unreachable();
}

CoreResult carry_out(App& app, command::SelectProfile command) {
  auto profile = find_profile(app, command.id);
  if (!profile) return refusal(profile.error());
  return run_with_save_rule(app, action::SelectProfile{std::move(*profile)});
}

CoreResult carry_out(App& app, command::CreateProfile command) {
  // Both checks come before the actions below, so a refused command leaves no name or version
  // behind in the app.
  if (auto name = validate_text_field(command.name, kProfileNameLimit); !name) return refusal(name.error());
  auto version = check_official_version(app, command.version_id);
  if (!version) return refusal(version.error());
  // The creating action takes no arguments: `create_profile` reads the name and version from the
  // app, so both must be set before it runs. It trims the name and checks its length once more.
  handle_action(app, action::SetProfileName{std::move(command.name)});
  handle_action(app, action::SetNewProfileVersion{std::move(*version)});
  return run_with_save_rule(app, action::CreateProfile{});
}

CoreResult carry_out(App& app, command::CreateLoaderProfile command) {
  if (auto name = validate_text_field(command.name, kLoaderProfileNameLimit); !name) return refusal(name.error());
  auto version = check_official_version(app, command.version_id);
  if (!version) return refusal(version.error());
  // The check's own error is replaced by one fixed text here, whereas `CreateConfiguredProfile`
  // passes the error on.
  if (!loader_version_of(command.loader, command.loader_version)) return refusal(kBadLoaderVersionText);
  Profile profile = new_custom_profile(command.name, std::move(command.version_id), command.loader,
                                       std::move(command.loader_version),
                                       with_default_appearance(std::move(command.appearance)));
  // Writes the profile's folders and settings.json itself, so the App adopts what it wrote.
  auto records = create_profile_files(app.data_dir, app.records, profile);
  if (!records) return std::unexpected(records.error().text());
  // Reached only on success, so a failed creation leaves the app's records as they were. The
  // records are replaced directly rather than through `save_records`, so the revision is raised by
  // hand.
  app.records = std::move(*records);
  app.revision += 1;
  app.selected_version = std::move(*version);
  set_status(app, "Oyun profili oluşturuldu. Dosyalar ilk oynayışta doğrulanıp indirilir.");
  return snapshot_reply(app);
}

CoreResult carry_out(App& app, command::CreateConfiguredProfile command) {
  if (auto name = validate_text_field(command.name, kProfileNameLimit); !name) return refusal(name.error());
  auto version = check_official_version(app, command.version_id);
  if (!version) return refusal(version.error());
  // Vanilla with a loader version is refused, while another loader without a version passes and
  // the profile then starts with none. `CreateLoaderProfile` differs: it runs the loader check
  // even when no version is given.
  if (command.loader == Loader::Vanilla && command.loader_version) {
    return refusal("Performans paketi ve loader sürümü Fabric gerektirir.");
  }
  if (command.loader_version) {
    if (auto checked = loader_version_of(command.loader, command.loader_version); !checked) {
      return refusal(checked.error());
    }
  }
  Profile profile = new_custom_profile(command.name, std::move(command.version_id), command.loader,
                                       std::move(command.loader_version), Appearance{});
  // Begun only after the last check, so a refused command starts no job and leaves an earlier
  // completion channel in place.
  CommandJobShares shares = begin_command_job(app);
  // Replacing an earlier channel drops it: its waiter learns that no answer will come.
  app.completion_reply.emplace(std::move(command.completion));
  // The ids held when the job is made; the new profile's id is not among them, because the profile
  // is not in the records yet.
  std::vector<Uuid> listed;
  for (const Profile& held : app.records.profiles) listed.push_back(held.id);
  job::ConfiguredProfile job{std::move(shares.events), std::move(profile),      std::move(shares.data_dir),
                             std::move(shares.cancel), std::move(shares.lock),  std::move(command.plan),
                             std::move(listed)};
  // `shares.job` is still good to read here: only the other members of `shares` were moved into
  // the job.
  CoreResult reply = finish_command_job(app, shares.job, "Profil ve yükleyici hazırlanıyor…", std::move(job));
  // A reply without an error leaves the channel in the app for a later answer. On failure the same
  // error goes both to the waiter and to the caller.
  if (!reply && app.completion_reply) {
    // No job will end, so nothing else would ever answer the waiter.
    std::move(*app.completion_reply).send(std::unexpected(reply.error()));
    // Sending empties the sender but leaves the optional filled, so it is reset to show that no
    // waiter is left.
    app.completion_reply.reset();
  }
  return reply;
}

CoreResult carry_out(App& app, command::RenameProfile command) {
  if (auto name = validate_text_field(command.name, kProfileNameLimit); !name) return refusal(name.error());
  auto profile = find_profile(app, command.id);
  if (!profile) return refusal(profile.error());
  State records = clone_state(app.records);
  // Matched by id, so other profiles stay untouched, and a name that another profile already bears
  // is accepted here.
  for (Profile& listed : records.profiles) {
    if (listed.id == command.id) listed.name = std::string(trim_unicode_whitespace(command.name));
  }
  // The edit was made on a clone, so a failed save does not leave the new name in the app's
  // records.
  if (!save_records(app, std::move(records))) return status_error(app);
  set_status(app, "Profil yeniden adlandırıldı.");
  return snapshot_reply(app);
}

CoreResult carry_out(App& app, command::CopyProfile command) {
  if (auto name = validate_text_field(command.name, kProfileNameLimit); !name) return refusal(name.error());
  auto source = find_profile(app, command.id);
  if (!source) return refusal(source.error());
  CommandJobShares shares = begin_command_job(app);
  // The records are not changed here. The job receives the source profile and the new name as
  // typed, without the trimming that renaming does.
  job::CopyProfile job{std::move(shares.events), std::move(shares.data_dir), std::move(*source),
                       std::move(command.name), std::move(shares.cancel), std::move(shares.lock)};
  return finish_command_job(app, shares.job, "Profil dosyaları kopyalanıyor…", std::move(job));
}

CoreResult carry_out(App& app, command::RemoveProfile command) {
  auto profile = find_profile(app, command.id);
  if (!profile) return refusal(profile.error());
  // The removing action carries no id and takes the selected profile, so a selection that did not
  // take must stop here, or another profile would leave the list.
  if (!select_profile_first(app, *profile)) return status_error(app);
  return run_with_save_rule(app, action::RemoveProfile{});
}

CoreResult carry_out(App& app, command::InstallProfile command) {
  auto profile = find_profile(app, command.id);
  if (!profile) return refusal(profile.error());
  // The version comes from the profile itself, not from the app's selected version, since the
  // profile to install need not be the selected one.
  auto version = check_official_version(app, profile->version);
  if (!version) return refusal(version.error());
  // The job installs the profile it finds selected; the App's own selection stays.
  State records = clone_state(app.records);
  // This selection exists only in the clone given to the job and is not saved here.
  records.selected_profile = profile->id;
  CommandJobShares shares = begin_command_job(app);
  job::InstallProfile job{std::move(shares.events), std::move(shares.data_dir), std::move(records),
                          std::move(*version),      std::move(shares.cancel),   std::move(shares.lock)};
  return finish_command_job(app, shares.job, "Profil indiriliyor ve doğrulanıyor…", std::move(job));
}

// Records a loader without starting a job. If the command names 1.20.1 but the profile has since
// moved to 1.21, it is refused and the profile keeps its old loader.
CoreResult carry_out(App& app, command::SetProfileLoader command) {
  auto profile = find_profile(app, command.id);
  if (!profile) return refusal(profile.error());
  // The caller installed the loader for the version it saw; a changed version voids that.
  if (profile->version != command.version) return refusal("Profil sürümü işlem sırasında değişti; yeniden deneyin.");
  if (!loader_version_of(command.loader, command.loader_version)) return refusal(kBadLoaderVersionText);
  State records = clone_state(app.records);
  for (Profile& listed : records.profiles) {
    if (listed.id != command.id) continue;
    // Loader and loader version change together in one save, so the records do not pair the new
    // loader with the old one's version.
    listed.loader = command.loader;
    listed.loader_version = command.loader_version;
  }
  if (!save_records(app, std::move(records))) return status_error(app);
  set_status(app, "Profil yükleyicisi güncellendi.");
  return snapshot_reply(app);
}

CoreResult carry_out(App& app, command::BackupProfile) {
  // The command names no profile, so it needs a selected one; `ProfileAction` makes that selection
  // before sending it.
  if (!lists_selected_profile(app)) return refusal(kNoSelectedProfileText);
  return run_with_busy_rule(app, action::BackupProfile{});
}

CoreResult carry_out(App& app, command::RestoreProfile command) {
  const auto profile = selected_profile(app.records);
  if (!profile) return refusal(kNoSelectedProfileText);
  // Checked before the backups are listed, so an unconfirmed command is refused whether or not a
  // backup exists.
  if (!command.confirmed) return refusal("Geri yükleme için açık onay gerekli.");
  // With no backup there is nothing to restore: refused here, the player reads why at once instead
  // of a job that starts only to end. A folder that cannot be read is left to the job, which
  // reports the system's reason with the folder.
  if (auto backups = list_backups(app.data_dir, *profile); backups && backups->empty()) {
    return refusal(kNoSettingsBackupText);
  }
  // The command's single flag becomes two actions: the confirmation has to go first, and the
  // restore follows at once for the profile still selected.
  handle_action(app, action::ConfirmRestore{});
  return run_with_busy_rule(app, action::RestoreProfile{});
}

CoreResult carry_out(App& app, command::RecoverProfiles) {
  // The reply is a snapshot whatever the action did; no failure is turned into an error here.
  handle_action(app, action::RecoverProfiles{});
  return snapshot_reply(app);
}

}  // namespace zenvar

/*
 * Runs the jobs that work on one profile's folder and turns each outcome into events on the job's
 * own channel. The settings and mod jobs close with a finished event that carries the error text
 * of a failed step. The two jobs that make a profile hand their result to one shared reporter,
 * which sends it and cleans up when the send fails.
 */
#include "core/profile_jobs.h"

#include <utility>

#include "core/status_reporter.h"
#include "foundation/text.h"
#include "game/version_ids.h"
#include "loaders/loader_dispatch.h"
#include "mods/performance_install.h"
#include "profiles/backup_restore.h"
#include "profiles/backups.h"
#include "profiles/profile_creation.h"
#include "profiles/profile_folders.h"

namespace zenvar {
namespace {

event::Finished finished_job(const Status& outcome) {
  if (!outcome) return event::Finished{std::unexpected(outcome.error().text())};
  return event::Finished{};
}

// Reports the new profile; when the core has gone it never lists the profile, so the folder
// made for it goes again.
void report_new_profile(const EventSender& events, const std::filesystem::path& data_dir,
                        Result<Profile> profile) {
  if (!profile) {
    events.send(event::ProfileInstalled{std::unexpected(profile.error().text())});
    return;
  }
  // The id is copied out first because the send moves the profile away, and the folder to discard
  // is found by that id.
  const Uuid id = profile->id;
  if (!events.send(event::ProfileInstalled{std::move(*profile)})) discard_profile_dir(data_dir, id);
}

}  // namespace

void options_backup_worker(job::SettingsBackup job) {
  if (job.restore) {
    const Status restored = restore_profile_settings(job.data_dir, job.profile);
    // Sent ahead of the finished event; a failure sends no text here, because its text travels
    // inside finished.
    if (restored) job.events.send(event::Status{std::string(kSettingsRestoredText)});
    job.events.send(finished_job(restored));
    return;
  }
  auto backup = backup_profile_settings(job.data_dir, job.profile, BackupNotice(status_reporter(job.events)));
  if (!backup) {
    job.events.send(event::Finished{std::unexpected(backup.error().text())});
    return;
  }
  // A success that holds an empty optional means there were no settings to back up yet, and the
  // job still finishes without an error.
  job.events.send(event::Status{std::string(*backup ? kSettingsBackedUpText : kNoSettingsYetText)});
  job.events.send(event::Finished{});
}

void mod_job_worker(job::ModJob job) {
  const Status outcome = job.procedure(job.data_dir, job.profile, job.cancel, status_reporter(job.events));
  job.events.send(finished_job(outcome));
}

void configured_profile_worker(job::ConfiguredProfile job) {
  // The steps sit in a lambda so that an early return with an error still reaches the report
  // below.
  auto made = [&]() -> Result<Profile> {
    auto loader_version = default_loader_version(job.profile.loader, job.profile.version, job.profile.loader_version);
    if (!loader_version) return std::unexpected(loader_version.error());
    // Settled first, because the pack install and the folder creation are both given this profile.
    job.profile.loader_version = std::move(*loader_version);
    if (job.plan) {
      remove_pack_leftovers(job.data_dir, job.listed_profiles);
      if (auto pack = install_performance_pack(job.data_dir, job.profile, job.plan, *job.cancel, status_reporter(job.events));
          !pack) {
        return std::unexpected(pack.error());
      }
    }
    if (auto folder = create_game_dir(job.data_dir, job.profile); !folder) return std::unexpected(folder.error());
    return std::move(job.profile);
  }();
  report_new_profile(job.events, job.data_dir, std::move(made));
}

void copy_profile_worker(job::CopyProfile job) {
  report_new_profile(job.events, job.data_dir,
                     copy_profile_files(job.data_dir, job.source, trim_unicode_whitespace(job.name), *job.cancel));
}

}  // namespace zenvar

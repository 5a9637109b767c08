/*
 * Builds the App at startup and holds the shared steps that change its records and status text.
 * load_app prepares the folder, takes its lock and only under that lock cleans up after
 * interrupted work; it reads the records even when the lock was not obtained. From then on
 * save_records writes the file before it replaces the records in memory, and set_status queues an
 * event beside each text it sets. build_snapshot copies the state into a separate value, so its
 * reader holds nothing that points into the App.
 */
#include "core/app.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <fmt/format.h>

#include "foundation/files.h"
#include "foundation/text.h"
#include "mods/mod_recovery.h"
#include "profiles/interrupted_writes.h"
#include "profiles/profile_folders.h"
#include "records/settings_store.h"

namespace zenvar {

namespace {

constexpr std::string_view kLoadingVersionsText = "Sürüm listesi alınıyor…";
constexpr std::string_view kBackupCopyText =
    "Profil ve hesap kayıtları kurtarma kopyasından okundu. Bozuk asıl dosya korunuyor.";
constexpr std::string_view kSaveRefusedText =
    "Ayar dosyası bozuk olduğu için değişiklik kaydedilmedi. Mevcut dosyayı kontrol edin.";

// The state used when settings.json and its backup both cannot be read.
State empty_state() { return State{}; }

// The lock failures that the window shows in place of the interface: this launcher can do
// nothing on the folder. A folder that cannot be made or opened is an ordinary load failure.
std::optional<LockRefusal> lock_refusal_shown(InstanceLockFailure::Reason reason) {
  switch (reason) {
    case InstanceLockFailure::Reason::OtherLauncher:
      return LockRefusal::OtherWindow;
    case InstanceLockFailure::Reason::NoFileLocks:
      return LockRefusal::NoFileLocks;
    // No refusal is shown for this reason; load_app still puts its text in the status and sets
    // load_failed.
    case InstanceLockFailure::Reason::FolderUnusable:
      break;
  }
  return std::nullopt;
}

}  // namespace

// The system's message stands in brackets inside a sentence, so its own full stop is taken off.
std::string no_file_locks_text(const std::filesystem::path& data_dir, const std::error_code& reason) {
  return fmt::format(
      "Veri klasörü kilitlenemiyor: {} ({}). Veri klasörü dosya kilitlerini destekleyen bir dosya sisteminde olmalı "
      "ya da ZENVARLAUNCHER_DATA_DIR ile böyle bir yerde seçilmeli.",
      decode_lossy(data_dir.native()), without_full_stop(Error::from_error_code(reason).message()));
}

// The lock is handed out as a shared pointer and jobs receive copies of it, so the lock object
// lives until the last holder lets go, which may be a job and not the App.
std::expected<LockShare, InstanceLockFailure> lock_instance(const std::filesystem::path& data_dir) {
  using Reason = InstanceLockFailure::Reason;
  std::error_code error;
  // A folder that already exists is no error here, and failures arrive in the error code instead
  // of being thrown.
  std::filesystem::create_directories(data_dir, error);
  if (error) return std::unexpected(InstanceLockFailure{Reason::FolderUnusable, file_error(error, data_dir).text()});
  const std::filesystem::path lock_file = data_dir / "launcher.lock";
  auto lock = platform::FileLock::try_exclusive(lock_file);
  if (lock) return std::make_shared<const platform::FileLock>(std::move(*lock));
  switch (lock.error().reason) {
    case platform::LockFailure::Reason::OpenFailed:
      return std::unexpected(
          InstanceLockFailure{Reason::FolderUnusable, file_error(lock.error().error, lock_file).text()});
    case platform::LockFailure::Reason::HeldElsewhere:
      return std::unexpected(InstanceLockFailure{Reason::OtherLauncher, std::string(kInstanceLockedText)});
    case platform::LockFailure::Reason::Refused:
      break;
  }
  return std::unexpected(InstanceLockFailure{Reason::NoFileLocks, no_file_locks_text(data_dir, lock.error().error)});
}

App load_app(const std::filesystem::path& data_dir, CoreNeighbours& neighbours) {
  App app;
  // Only the address is kept, so the neighbours must outlive the App.
  app.neighbours = &neighbours;
  app.data_dir = data_dir;

  std::optional<std::string> startup_error;
  // The steps form a chain in which the first failure ends the rest: a folder that could not be
  // prepared is never locked, and without the lock no clean-up runs.
  if (auto prepared = neighbours.prepare_data_dir(data_dir); !prepared) {
    startup_error = prepared.error().text();
  } else if (auto lock = lock_instance(data_dir); !lock) {
    startup_error = std::move(lock.error().text);
    app.lock_refusal = lock_refusal_shown(lock.error().reason);
  } else {
    app.instance_lock = std::move(*lock);
    // Under the lock nobody else writes here: what a killed write left can go, and a mod change
    // left half done is settled.
    remove_interrupted_writes(data_dir);
    settle_interrupted_mod_changes(data_dir);
  }

  auto loaded = load_settings(data_dir);
  std::optional<std::string> records_error;
  if (!loaded) records_error = loaded.error().text();

  // A startup error takes precedence in the status. When another launcher holds the lock and the
  // settings file is also unreadable, the lock's message is shown, while records_error still keeps
  // the file's cause for save_records to quote.
  if (startup_error) {
    app.status = *startup_error;
  } else if (records_error) {
    app.status = *records_error;
  } else {
    app.status = std::string(kLoadingVersionsText);
  }
  app.records = loaded ? std::move(loaded->state) : empty_state();

  // The form starts from the loaded records, so this must follow their assignment; memory is held
  // as text because the user edits it as such.
  app.microsoft_client_id_text = app.records.microsoft_client_id;
  app.discord_client_id_text = app.records.discord_client_id;
  app.java_path_text = app.records.java_path;
  app.memory_text = std::to_string(app.records.memory_mb);

  // Presence starts only when both the folder and the records came through without an error.
  if (!startup_error && !records_error) app.presence = neighbours.start_presence(app.records.discord_client_id);
  app.load_failed = startup_error.has_value() || records_error.has_value();
  app.records_error = std::move(records_error);

  // A launcher that could not take the lock keeps the lock's message as its reason, whatever the
  // records it read look like.
  if (loaded && loaded->from_backup && app.instance_lock) set_status(app, std::string(kBackupCopyText));
  return app;
}

bool records_failed(const App& app) { return app.load_failed || !app.instance_lock; }

bool save_records(App& app, State new_records, std::string_view failure) {
  // After a failed load the records in memory may be just the empty state, and writing them would
  // replace the file the user still has to check.
  if (app.load_failed) {
    set_status(app, app.records_error ? joined_with_cause(std::string(kSaveRefusedText), *app.records_error)
                                      : std::string(kSaveRefusedText));
    return false;
  }
  if (auto written = write_settings_file(new_records, app.data_dir, write_profile_marker); !written) {
    // The failure text is a format pattern known only at run time, which gets the cause as its one
    // argument. A malformed pattern would therefore throw here rather than fail to compile.
    set_status(app, fmt::format(fmt::runtime(failure), written.error().text()));
    return false;
  }
  app.records = std::move(new_records);
  // Counts successful replacements only, so an unchanged revision means that no save has gone
  // through.
  ++app.revision;
  return true;
}

void set_status(App& app, std::string text) {
  // The event takes a copy first, because the next line moves the text away.
  app.pending_events.emplace_back(event::Status{text, app.speaking_job});
  app.status = std::move(text);
  app.status_is_cancel_request = false;
}

void show_cancel_request(App& app) {
  set_status(app, std::string(kCancelRequestedText));
  // Must come after set_status, which lowers this flag for every text it sets.
  app.status_is_cancel_request = true;
}

// Removes the cancel text once the job is over, and only if it is still the text on show: a job
// that set its own closing text has already lowered the flag, and that text stays. The status is
// emptied directly, so no event is queued for it.
void clear_stale_cancel_text(App& app) {
  if (app.busy || !app.status_is_cancel_request) return;
  app.status.clear();
  app.status_is_cancel_request = false;
}

// A named full copy, so callers can edit the result and leave app.records alone until the save
// succeeds.
State clone_state(const State& state) { return state; }

AppState build_snapshot(const App& app) {
  AppState snapshot;
  // A quick profile appears only here and only while selected, since the list below takes custom
  // ones. With a quick profile selected beside two custom ones, profiles holds two entries and
  // selected_profile names one that is not among them.
  if (auto selected = selected_profile(app.records); selected && selected->kind == ProfileKind::Quick) {
    snapshot.quick_profile = std::move(selected);
  }
  snapshot.accounts = app.records.accounts;
  std::ranges::copy_if(app.records.profiles, std::back_inserter(snapshot.profiles),
                       [](const Profile& profile) { return profile.kind == ProfileKind::Custom; });
  snapshot.selected_account = app.records.selected_account;
  snapshot.selected_profile = app.records.selected_profile;
  snapshot.settings = app.records.settings();
  snapshot.versions = app.versions;
  if (app.selected_version) snapshot.selected_version = app.selected_version->id;
  snapshot.status = app.status;
  snapshot.busy = app.busy;
  snapshot.running = app.running;
  snapshot.game_ready = app.game_ready;
  snapshot.load_failed = app.load_failed;
  snapshot.lock_refusal = app.lock_refusal;
  snapshot.java_status = app.java_status;
  snapshot.news_loading = app.news_loading;
  snapshot.news_error = app.news_error;
  // Outside a job the field stays empty, whatever number busy_job still holds.
  if (app.busy) snapshot.job = BusyJob{.number = app.busy_job, .installing = app.busy_installing};
  return snapshot;
}

}  // namespace zenvar

/*
 * Runs one action against the App. handle_action unpacks the variant, asks passes_action_gate
 * whether that type of action is allowed in the present state, and only then calls run_action.
 * Small actions set a field on the spot; larger ones go to the account, profile, launch and job
 * functions. A new action type needs a look at both templates: the gate silently applies its
 * strictest rule to a type it does not name, while run_action does not compile without a branch
 * for it.
 */
#include "core/actions.h"

#include <type_traits>
#include <utility>
#include <variant>

#include "core/account_actions.h"
#include "core/job_start.h"
#include "core/launch_actions.h"
#include "core/profile_actions.h"
#include "core/settings_operations.h"
#include "core/tick.h"
#include "profiles/profile_folders.h"

namespace zenvar {
namespace {

// Settled at compile time by exact type, so T must carry no const or reference, or it matches
// nothing.
template <class T, class... Ts>
constexpr bool is_action_one_of = (std::is_same_v<T, Ts> || ...);

// Edits of the form's text. They reach neither the records nor the disk, which is why the gate
// lets them through even during a job or after a failed load.
template <class T>
constexpr bool is_input_action = is_action_one_of<T, action::SetAccountName, action::SetProfileName,
                                           action::SetMicrosoftClientId, action::SetDiscordClientId,
                                           action::SetJavaPath, action::SetMemory>;

// The core's own guard. The command gate in front of it is at least as strict, so commands never
// meet a refusal here; a refused action changes nothing and says nothing.
template <class T>
bool passes_action_gate(const App& app) {
  // Ticks and cancel requests have to pass during a job: the tick applies the events that jobs
  // send, and a cancel has an effect only while busy is set.
  if constexpr (is_input_action<T> || is_action_one_of<T, action::Tick, action::FetchNews, action::Cancel>) {
    return true;
  } else if constexpr (std::is_same_v<T, action::RecoverProfiles>) {
    // Unlike the branch below, this one does not ask about load_failed, but it does require the
    // folder's lock.
    return !app.busy && app.instance_lock != nullptr;
  } else {
    // A type not named above lands here: refused after a failed load and, unless it is listed
    // below, whenever busy is set.
    if (app.load_failed) return false;
    // The game keeps busy set while it runs; accounts can still be added and chosen meanwhile.
    if constexpr (is_action_one_of<T, action::AddLocalAccount, action::SelectAccount>) {
      // With busy and running both set this passes; with busy set by a sign-in or a backup and no
      // game running, it refuses.
      return !app.busy || app.running;
    } else {
      return !app.busy;
    }
  }
}

// Only a running job can be cancelled: with none, the request changes nothing, so neither its
// text nor a raised flag outlives it.
void cancel_current_job(App& app) {
  if (!app.busy) return;
  app.cancel_flag->store(true);
  // While the records failed to load, the status text holds the reason; it must stay readable.
  if (records_failed(app)) return;
  // The request is a text of the job it stops.
  app.speaking_job = app.busy_job;
  show_cancel_request(app);
  // Cleared at once because set_status stamps each text with speaking_job, and the next text may
  // have nothing to do with this job.
  app.speaking_job.reset();
}

void fetch_news_action(App& app) {
  if (app.news_loading) return;
  app.news_loading = true;
  app.news_error = false;
  // The loading flag is raised before the start and taken back when no job started; left up, it
  // would make the check at the top turn down every later fetch.
  if (!start_side_job(app, job::News{.events = app.event_sender, .lock = app.instance_lock})) {
    app.news_loading = false;
  }
}

void start_settings_backup_job(App& app, bool restore) {
  auto profile = selected_profile(app.records);
  if (!profile) {
    set_status(app, "Bir oyun profili seçin.");
    return;
  }
  // A restore without an earlier ConfirmRestore ends here without a text.
  if (restore && !app.restore_confirmed) return;
  // One confirmation serves one job, and a backup uses it up too: after ConfirmRestore,
  // BackupProfile and RestoreProfile in that order, the restore is turned down. Leaving earlier
  // for want of a profile keeps the confirmation.
  app.restore_confirmed = false;
  app.busy = true;
  start_core_job(app, begin_job(app), job::SettingsBackup{
                          .events = app.event_sender,
                          .data_dir = app.data_dir,
                          .profile = std::move(*profile),
                          .restore = restore,
                          .lock = app.instance_lock,
                      });
}

// T is deduced from an rvalue, so it is the bare action type that the comparisons below expect. An
// lvalue argument would make T a reference, which matches no branch and stops the build at the
// static_assert.
template <class T>
void run_action(App& app, T&& action) {
  if constexpr (std::is_same_v<T, action::Tick>) {
    run_tick(app);
  } else if constexpr (std::is_same_v<T, action::SetAccountName>) {
    app.account_name = std::move(action.text);
  } else if constexpr (std::is_same_v<T, action::SetProfileName>) {
    app.profile_name = std::move(action.text);
  } else if constexpr (std::is_same_v<T, action::SetMicrosoftClientId>) {
    app.microsoft_client_id_text = std::move(action.text);
  } else if constexpr (std::is_same_v<T, action::SetDiscordClientId>) {
    app.discord_client_id_text = std::move(action.text);
  } else if constexpr (std::is_same_v<T, action::SetJavaPath>) {
    app.java_path_text = std::move(action.text);
    // The status was found for the previous path, so any edit of the text drops it.
    app.java_status.reset();
  } else if constexpr (std::is_same_v<T, action::SetMemory>) {
    app.memory_text = std::move(action.text);
  } else if constexpr (std::is_same_v<T, action::AddLocalAccount>) {
    add_local_account(app);
  } else if constexpr (std::is_same_v<T, action::MicrosoftLogin>) {
    start_microsoft_login(app);
  } else if constexpr (std::is_same_v<T, action::RemoveAccount>) {
    remove_selected_account(app);
  } else if constexpr (std::is_same_v<T, action::SelectAccount>) {
    select_account(app, action.account);
  } else if constexpr (std::is_same_v<T, action::SelectProfile>) {
    select_profile(app, action.profile);
  } else if constexpr (std::is_same_v<T, action::SelectVersion>) {
    select_version(app, std::move(action.version));
  } else if constexpr (std::is_same_v<T, action::CreateProfile>) {
    create_profile(app);
  } else if constexpr (std::is_same_v<T, action::RemoveProfile>) {
    remove_selected_profile(app);
  } else if constexpr (std::is_same_v<T, action::SaveSettings>) {
    if (apply_settings_inputs(app)) set_status(app, "Ayarlar kaydedildi.");
  } else if constexpr (std::is_same_v<T, action::RefreshVersions>) {
    // The job number is taken before the text is set, since set_status records the speaking job
    // along with the text.
    const std::uint64_t number = begin_job(app);
    set_status(app, "Sürüm listesi yenileniyor…");
    start_version_list_job(app, number);
  } else if constexpr (std::is_same_v<T, action::LaunchGame>) {
    launch_game(app);
  } else if constexpr (std::is_same_v<T, action::StartZClient>) {
    start_zclient(app, action.install_only);
  } else if constexpr (std::is_same_v<T, action::Cancel>) {
    cancel_current_job(app);
  } else if constexpr (std::is_same_v<T, action::CheckJava>) {
    start_java_job(app, false);
  } else if constexpr (std::is_same_v<T, action::InstallJava>) {
    start_java_job(app, true);
  } else if constexpr (std::is_same_v<T, action::BackupProfile>) {
    start_settings_backup_job(app, false);
  } else if constexpr (std::is_same_v<T, action::ConfirmRestore>) {
    app.restore_confirmed = true;
  } else if constexpr (std::is_same_v<T, action::RestoreProfile>) {
    start_settings_backup_job(app, true);
  } else if constexpr (std::is_same_v<T, action::RecoverProfiles>) {
    find_unlisted_profiles(app);
  } else if constexpr (std::is_same_v<T, action::SetNewProfileVersion>) {
    app.profile_version = std::move(action.version);
  } else {
    // The last branch stands for FetchNews alone, so an action type added without its own branch
    // fails to compile instead of fetching news.
    static_assert(std::is_same_v<T, action::FetchNews>);
    fetch_news_action(app);
  }
}

}  // namespace

void handle_action(App& app, CoreAction action) {
  std::visit(
      [&app](auto&& payload) {
        using T = std::decay_t<decltype(payload)>;
        // The payload is moved only past the gate; a refused action is dropped together with what
        // it carried.
        if (passes_action_gate<T>(app)) run_action(app, std::move(payload));
      },
      std::move(action));
}

}  // namespace zenvar

#include "core/tick.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <fmt/format.h>

#include "core/job_start.h"
#include "core/profile_actions.h"
#include "core/settings_operations.h"
#include "foundation/cancel.h"
#include "profiles/profile_creation.h"
#include "profiles/profile_folders.h"

namespace zenvar {
namespace {

using JobOutcome = std::expected<void, std::string>;

// Every message with which an operation stopped by its cancel flag says so. A job's result
// reaches the core as a text, so the core tells a cancellation by these.
constexpr std::array<std::string_view, 5> kCancellationTexts = {
    kCancelledMessage,
    "Mod kurulumu iptal edildi.",
    "Java kurulumu iptal edildi.",
    "Java kurulumu iptal edildi. Doğrulanmış arşiv sonraki deneme için saklandı.",
    "Giriş iptal edildi.",
};

// How a job that ended reaches the interface: the status text, then a finished event.
void report_job_outcome(App& app, const JobOutcome& outcome, std::string success_text) {
  if (outcome) {
    set_status(app, std::move(success_text));
    app.pending_events.emplace_back(event::Finished{});
  } else {
    set_status(app, outcome.error());
    app.pending_events.emplace_back(event::Finished{std::unexpected(outcome.error())});
  }
}

// A version installed into the shared store stays a success even when a cancel came in after
// it: the job itself reports a cancel it saw with its own error.
void apply_quick_installed(App& app, event::QuickInstalled installed) {
  app.busy = false;
  JobOutcome outcome;
  if (installed.result) {
    State updated = clone_state(app.records);
    if (std::ranges::find(updated.profiles, installed.result->id, &Profile::id) == updated.profiles.end()) {
      updated.profiles.push_back(std::move(*installed.result));
    }
    if (!save_records(app, std::move(updated))) outcome = std::unexpected(app.status);
  } else {
    outcome = std::unexpected(std::move(installed.result.error()));
  }
  report_job_outcome(app, outcome, "Sürüm ortak depoya kuruldu.");
}

// A cancel that came in before a new profile's result is applied still counts: the profile is
// not listed and its folder goes, even when the job finished its work before it saw the cancel.
void apply_profile_installed(App& app, event::ProfileInstalled installed) {
  app.busy = false;
  JobOutcome outcome;
  if (installed.result && app.cancel_flag->load()) {
    discard_profile_dir(app.data_dir, installed.result->id);
    outcome = std::unexpected(std::string(kCancelledMessage));
  } else if (installed.result) {
    const Uuid id = installed.result->id;
    auto version = find_listed_version(app, installed.result->version);
    State updated = clone_state(app.records);
    updated.selected_profile = id;
    updated.profiles.push_back(std::move(*installed.result));
    if (save_records(app, std::move(updated))) {
      app.selected_version = std::move(version);
      app.java_status.reset();
    } else {
      // No folder may stay behind that the records do not list.
      discard_profile_dir(app.data_dir, id);
      outcome = std::unexpected(app.status);
    }
  } else {
    outcome = std::unexpected(std::move(installed.result.error()));
  }
  report_job_outcome(app, outcome, "Oyun profili oluşturuldu. Seçilen yükleyici ve modlar hazır.");
  if (app.completion_reply) {
    CompletionSender reply = std::move(*app.completion_reply);
    app.completion_reply.reset();
    std::move(reply).send(outcome);
  }
}

// What the launch job learned about the game. None of it is shown: the status texts about the
// same moments come as texts of their own.
void apply_game_news(App& app, const GameNews& news) {
  switch (news.kind) {
    case GameNewsKind::Running:
      app.running = true;
      app.neighbours->presence_game_started(app.zclient_launch);
      if (app.join_address) start_server_presence_job(app, *app.join_address);
      return;
    case GameNewsKind::Ready:
      app.game_ready = true;
      return;
    case GameNewsKind::ServerJoined:
      start_server_presence_job(app, news.server);
      return;
    case GameNewsKind::ServerConnecting: {
      // The first connect after a launch that joins a server is that join, whose presence started
      // when the game began to run; the client mod reports its servers by joins instead.
      const bool was_pending = std::exchange(app.join_pending, false);
      if (!app.zclient_launch && !was_pending) start_server_presence_job(app, news.server);
      return;
    }
    case GameNewsKind::ServerLeft:
      app.neighbours->set_presence_server(std::nullopt);
      return;
  }
}

void apply_version_list(App& app, event::Versions versions) {
  app.busy = false;
  if (!versions.result) {
    set_status(app, std::move(versions.result.error()));
    return;
  }
  std::vector<ManifestVersion>& list = *versions.result;
  std::optional<std::string> wanted;
  if (const auto profile = selected_profile(app.records)) {
    wanted = profile->version;
  } else if (app.selected_version) {
    wanted = app.selected_version->id;
  }
  std::optional<ManifestVersion> selection;
  if (wanted) {
    const auto found = std::ranges::find(list, *wanted, &ManifestVersion::id);
    if (found != list.end()) selection = *found;
  } else if (!list.empty()) {
    selection = list.front();
  }
  const bool wanted_missing = wanted && !selection;
  app.selected_version = std::move(selection);
  app.versions = std::move(list);
  set_status(app, wanted_missing ? "Seçili sürüm listede bulunamadı. Profiliniz korunuyor; başka bir sürüm seçebilir "
                                   "veya yeniden yenileyebilirsiniz."
                                 : "Sürüm listesi ve profil klasörleri hazır. Seçimleriniz korundu.");
}

void apply_refreshed_version_list(App& app, event::VersionsRefreshed refreshed) {
  if (app.selected_version) {
    const auto found = std::ranges::find(refreshed.versions, app.selected_version->id, &ManifestVersion::id);
    if (found != refreshed.versions.end()) app.selected_version = *found;
  }
  app.versions = std::move(refreshed.versions);
}

// The account of a new Microsoft sign-in replaces a listed account of the same player. Stored
// sign-ins are deleted only once the records were saved without them, so a failed save leaves
// the listed accounts and their sessions as they were. False when the sign-in failed or its
// account was not kept as it should be; the status text says why.
bool apply_signed_in_account(App& app, event::AccountResult signed_in) {
  if (!app.running) app.busy = false;
  if (!signed_in.result) {
    set_status(app, std::move(signed_in.result.error()));
    return false;
  }
  const Account account = std::move(*signed_in.result);
  State updated = clone_state(app.records);
  std::optional<Account> replaced;
  const auto old = std::ranges::find_if(updated.accounts, [&](const Account& listed) {
    return listed.kind == account.kind && listed.uuid == account.uuid;
  });
  if (old != updated.accounts.end()) {
    replaced = *old;
    std::erase_if(updated.accounts, [&](const Account& listed) { return listed.id == replaced->id; });
  }
  updated.selected_account = account.id;
  updated.accounts.push_back(account);
  if (!save_records(app, std::move(updated), kAccountNotAddedText)) {
    // Every sign-in gives its account a fresh id, so the new session belongs to no listed account.
    static_cast<void>(app.neighbours->delete_microsoft_session(account));
    return false;
  }
  if (replaced) {
    if (auto deleted = app.neighbours->delete_microsoft_session(*replaced); !deleted) {
      set_status(app, fmt::format("Eski oturum kaldırılamadı: {}", deleted.error().text()));
      return false;
    }
  }
  set_status(app, "Microsoft hesabı eklendi.");
  return true;
}

void apply_job_finished(App& app, event::Finished finished) {
  app.busy = false;
  app.running = false;
  app.game_ready = false;
  app.neighbours->presence_game_stopped();
  if (!finished.result) set_status(app, std::move(finished.result.error()));
}

void apply_news_result(App& app, event::News news) {
  app.news_loading = false;
  if (!news.result) {
    app.news_error = true;
    return;
  }
  app.news = std::move(*news.result);
  app.news_error = false;
}

// Applies one event; false when it reported a success that the core could not keep (the status
// text then says why).
bool apply_job_event(App& app, Event event) {
  return std::visit(
      [&app](auto&& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, event::SuggestStart>) {
          // The suggestion comes after the version list ended its job: a text of no job.
          app.speaking_job.reset();
          if (!app.busy && !app.running) set_status(app, std::move(payload.text));
        } else if constexpr (std::is_same_v<T, event::QuickInstalled>) {
          apply_quick_installed(app, std::move(payload));
        } else if constexpr (std::is_same_v<T, event::ProfileInstalled>) {
          apply_profile_installed(app, std::move(payload));
        } else if constexpr (std::is_same_v<T, event::Status>) {
          set_status(app, std::move(payload.text));
        } else if constexpr (std::is_same_v<T, event::Game>) {
          apply_game_news(app, payload.news);
        } else if constexpr (std::is_same_v<T, event::Versions>) {
          apply_version_list(app, std::move(payload));
        } else if constexpr (std::is_same_v<T, event::VersionsRefreshed>) {
          apply_refreshed_version_list(app, std::move(payload));
        } else if constexpr (std::is_same_v<T, event::AccountResult>) {
          const bool failed_already = !payload.result;
          return apply_signed_in_account(app, std::move(payload)) || failed_already;
        } else if constexpr (std::is_same_v<T, event::Finished>) {
          apply_job_finished(app, std::move(payload));
        } else if constexpr (std::is_same_v<T, event::JavaChecked>) {
          app.busy = false;
          apply_java_status(app, std::move(payload.result), false);
        } else if constexpr (std::is_same_v<T, event::JavaInstalled>) {
          app.busy = false;
          const bool failed_already = !payload.result;
          return apply_java_status(app, std::move(payload.result), true) || failed_already;
        } else if constexpr (std::is_same_v<T, event::News>) {
          apply_news_result(app, std::move(payload));
        } else {
          // The core writes a job's end itself; one sent by a job thread has no meaning.
          static_assert(std::is_same_v<T, event::JobEnded>);
        }
        return true;
      },
      std::move(event));
}

// What the interface sees as it is: the results of the jobs. The internal events and the status
// texts reach it through what their handling queues.
bool forwarded_as_is(const Event& event) {
  return !std::holds_alternative<event::SuggestStart>(event) && !std::holds_alternative<event::QuickInstalled>(event) &&
         !std::holds_alternative<event::ProfileInstalled>(event) && !std::holds_alternative<event::Status>(event) &&
         !std::holds_alternative<event::Game>(event) && !std::holds_alternative<event::JobEnded>(event);
}

// A failure that says the player stopped the job: the operation's own cancel text, or any failure
// whose last cause is one.
bool is_cancellation(std::string_view text) {
  for (const std::string_view cancelled : kCancellationTexts) {
    if (text == cancelled) return true;
    if (text.size() > cancelled.size() + 2 && text.ends_with(cancelled) &&
        text.substr(text.size() - cancelled.size() - 2, 2) == ": ") {
      return true;
    }
  }
  return false;
}

event::JobEnded ended_with(const std::expected<void, std::string>& result, const App& app) {
  if (result) return {event::JobOutcome::Done, app.status};
  return {is_cancellation(result.error()) ? event::JobOutcome::Cancelled : event::JobOutcome::Failed, result.error()};
}

template <class T>
std::expected<void, std::string> outcome_of(const std::expected<T, std::string>& result) {
  if (result) return {};
  return std::unexpected(result.error());
}

// The end of the job that an event, as the interface receives it, closes; none for an event that
// ends no job. Read after the event was applied, so a success carries the status it left.
std::optional<event::JobEnded> job_end_of(const Event& forwarded, const App& app) {
  if (const auto* finished = std::get_if<event::Finished>(&forwarded)) return ended_with(finished->result, app);
  if (const auto* versions = std::get_if<event::Versions>(&forwarded)) return ended_with(outcome_of(versions->result), app);
  if (const auto* account = std::get_if<event::AccountResult>(&forwarded)) {
    return ended_with(outcome_of(account->result), app);
  }
  if (const auto* installed = std::get_if<event::JavaInstalled>(&forwarded)) {
    return ended_with(outcome_of(installed->result), app);
  }
  if (const auto* checked = std::get_if<event::JavaChecked>(&forwarded)) {
    if (!checked->result) return ended_with(outcome_of(checked->result), app);
    // A check that finds no Java that runs has not got the player a Java: like a launch that
    // found none, it ends waiting for the player's choice, never as done.
    if (const auto* missing = std::get_if<JavaMissing>(&*checked->result)) {
      return event::JobEnded{event::JobOutcome::NeedsJava, missing->reason};
    }
    return ended_with({}, app);
  }
  return std::nullopt;
}

// A sign-in or a Java runtime that its job got but the core could not keep is told to the
// interface as the failure it is, not as the job's success.
void tell_as_failed(Event& forwarded, const std::string& why) {
  if (auto* account = std::get_if<event::AccountResult>(&forwarded)) account->result = std::unexpected(why);
  if (auto* java = std::get_if<event::JavaInstalled>(&forwarded)) java->result = std::unexpected(why);
}

}  // namespace

void run_tick(App& app) {
  const std::optional<std::uint64_t> speaking = app.speaking_job;
  while (auto received = app.event_receiver.try_receive_with_job()) {
    Event& event = received->event;
    // What the core says while applying a job's event is that job's text.
    app.speaking_job = received->job;
    const std::size_t first = app.pending_events.size();
    std::optional<std::size_t> forwarded;
    if (forwarded_as_is(event)) {
      forwarded = app.pending_events.size();
      app.pending_events.push_back(event);
    }
    if (!apply_job_event(app, std::move(event)) && forwarded) tell_as_failed(app.pending_events[*forwarded], app.status);
    // Every job that held busy ends in an event of its result (the install jobs' results become a
    // finished event here): its end follows everything that event queued.
    std::optional<event::JobEnded> end;
    for (std::size_t index = first; index < app.pending_events.size() && !end; ++index) {
      end = job_end_of(app.pending_events[index], app);
    }
    if (end) {
      app.launching = false;
      end->job = received->job;
      app.pending_events.emplace_back(std::move(*end));
    }
    clear_stale_cancel_text(app);
  }
  app.speaking_job = speaking;
}

void start_server_presence_job(App& app, std::string server) {
  start_side_job(app, job::ServerPresence{.data_dir = app.data_dir, .address = std::move(server)});
}

}  // namespace zenvar

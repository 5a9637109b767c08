/*
 * Runs one job's body on the calling thread and turns its outcome into events for the core.
 * run_job visits the job variant, where each kind has an overload that hands the body to its
 * worker, nearly always by move. The version list, news, sign-in and server presence are worked
 * out here; the other kinds go to workers declared in the launch and profile job headers. An
 * exception that leaves a worker becomes a text and then the failure event of that kind of job.
 * The server presence has no sender, so its result goes straight to set_presence_server.
 */
#include "core/job_workers.h"

#include <exception>
#include <utility>
#include <variant>
#include <vector>
#include <fmt/format.h>

#include "auth/microsoft_sign_in.h"
#include "community/news.h"
#include "community/server_list.h"
#include "core/launch_jobs.h"
#include "core/profile_jobs.h"
#include "core/status_reporter.h"
#include "foundation/text.h"
#include "game/installed_versions.h"
#include "game/list_rules.h"
#include "game/version_catalog.h"
#include "loaders/loader_dispatch.h"
#include "profiles/profile_folders.h"
#include "records/appearance_store.h"

namespace zenvar {
namespace {

std::string suggestion_text(const ManifestVersion& newest) {
  return fmt::format("Hazır başlangıç: en son kararlı Minecraft {} sürümünü kurabilirsiniz.", newest.id);
}

}  // namespace

void quick_start_worker(job::VersionList job) {
  // The first folder that cannot be made ends the job with that error as its Versions answer,
  // before the cache or a fresh list is tried.
  for (const Profile& profile : job.profiles) {
    if (auto made = create_game_dir(job.data_dir, profile); !made) {
      job.events.send(event::Versions{std::unexpected(made.error().text())});
      return;
    }
  }

  // A cache that is missing or does not read counts as none.
  std::optional<std::vector<ManifestVersion>> cached;
  if (auto found = find_manifest_version(job.data_dir); found && *found) {
    cached = std::move(**found);
    // Sends a copy, since the cached list is still needed below for the comparison and perhaps for
    // the suggestion.
    job.events.send(event::Versions{*cached});
  }

  auto loaded = load_version_manifest(job.data_dir);
  // Without a cached list the load itself is the answer, be it a list or an error. With one, the
  // core already has something to show, so a failed load is passed over in silence and an equal
  // list sends nothing.
  if (!cached) {
    if (loaded) {
      job.events.send(event::Versions{*loaded});
    } else {
      job.events.send(event::Versions{std::unexpected(loaded.error().text())});
    }
  } else if (loaded && *loaded != *cached) {
    job.events.send(event::VersionsRefreshed{*loaded});
  }

  // The fresh list comes first, then the cached one; the pointer stays null when there is neither.
  // Both null and an empty list must end the job here, because front() below needs at least one
  // entry.
  const std::vector<ManifestVersion>* suggestions = loaded ? &*loaded : cached ? &*cached : nullptr;
  if (suggestions == nullptr || suggestions->empty()) return;
  const LoaderDispatch loaders;
  if (prepare_installation(job.data_dir, job.profiles, *suggestions, loaders).empty()) {
    // The first entry is offered as the newest stable version, so the sentence relies on the order
    // of the list.
    job.events.send(event::SuggestStart{suggestion_text(suggestions->front())});
  }
}

void news_worker(job::News job) {
  // A News job carries no cancel flag, so a fetch once begun runs to its own end and is answered
  // by one event.
  auto news = fetch_news();
  if (news) {
    job.events.send(event::News{std::move(*news)});
  } else {
    job.events.send(event::News{std::unexpected(news.error().text())});
  }
}

void device_login_worker(job::DeviceLogin job, const JobServices& services) {
  // The store is dereferenced here, so services.credentials must not be null when a sign-in runs.
  // The page language is read once, at this point; a language chosen later does not reach this
  // sign-in.
  const SignInContext context{.credentials = *services.credentials,
                              .opener = services.opener,
                              .page_language = load_appearance(job.data_dir).language};
  // The job's own share keeps the flag alive for the whole sign-in, even if the core has meanwhile
  // put a fresh flag in its place.
  auto account = microsoft_sign_in(job.microsoft_client_id_text, *job.cancel, status_reporter(job.events), context);
  if (!account) {
    job.events.send(event::AccountResult{std::unexpected(account.error().text())});
    return;
  }
  job.events.send(event::AccountResult{std::move(*account)});
}

std::optional<PresenceServer> presence_server_for(std::vector<Server> servers, std::string_view address) {
  const ServerAddress split = split_server_address(address);
  std::optional<Server> found = find_server_by_address(std::move(servers), split.host, split.port);
  if (!found) return std::nullopt;
  std::string shown = found->address;
  // The port shown is the one in the list entry, not the one in the address asked for: an entry
  // with port 25570 gets ":25570" appended, an entry without a port gets nothing.
  if (found->port) shown += ":" + std::to_string(*found->port);
  return PresenceServer{std::move(found->name), std::move(shown), std::move(found->website)};
}

std::optional<PresenceServer> server_list_worker(const job::ServerPresence& job) {
  return presence_server_for(load_servers(job.data_dir).servers, job.address);
}

namespace {

// The text of the exception being handled.
std::string thrown_text() {
  // Rethrows the exception in flight to learn its type, so this may be called only from inside a
  // catch handler: a bare throw with nothing in flight ends the program.
  try {
    throw;
  } catch (const std::exception& error) {
    // The standard promises no encoding for what(), so it is decoded before it joins the text. An
    // empty what() falls through to the sentence without a cause, as does a thrown value that is
    // no std::exception.
    const std::string what = decode_lossy(error.what());
    if (!what.empty()) return Error(std::string(kJobThrewText), Error(what)).text();
  } catch (...) {
  }
  return std::string(kJobThrewWithoutTextText);
}

// End cannot be deduced from the argument, so each caller names the event type and thereby the
// answer the core receives.
template <class End>
Event failed_with(std::string text) {
  return End{std::unexpected(std::move(text))};
}

}  // namespace

std::optional<Event> failed_job_end(const Job& job, std::string text) {
  // One overload per kind of job, so a kind without its failure does not compile.
  struct FailedEnd {
    // The overloads move the text out, so one FailedEnd serves for a single visit.
    std::string text;
    std::optional<Event> operator()(const job::VersionList&) { return failed_with<event::Versions>(std::move(text)); }
    std::optional<Event> operator()(const job::News&) { return failed_with<event::News>(std::move(text)); }
    std::optional<Event> operator()(const job::ServerPresence&) { return std::nullopt; }
    std::optional<Event> operator()(const job::DeviceLogin&) { return failed_with<event::AccountResult>(std::move(text)); }
    std::optional<Event> operator()(const job::SettingsBackup&) { return failed_with<event::Finished>(std::move(text)); }
    std::optional<Event> operator()(const job::ModJob&) { return failed_with<event::Finished>(std::move(text)); }
    std::optional<Event> operator()(const job::ConfiguredProfile&) {
      return failed_with<event::ProfileInstalled>(std::move(text));
    }
    std::optional<Event> operator()(const job::CopyProfile&) {
      return failed_with<event::ProfileInstalled>(std::move(text));
    }
    std::optional<Event> operator()(const job::Launch&) { return failed_with<event::Finished>(std::move(text)); }
    // Moving a job copies its bool, so install still tells the two events apart after java_worker
    // has taken the rest.
    std::optional<Event> operator()(const job::Java& body) {
      return body.install ? failed_with<event::JavaInstalled>(std::move(text))
                          : failed_with<event::JavaChecked>(std::move(text));
    }
    std::optional<Event> operator()(const job::InstallVersion&) {
      return failed_with<event::QuickInstalled>(std::move(text));
    }
    std::optional<Event> operator()(const job::InstallProfile&) { return failed_with<event::Finished>(std::move(text)); }
  };
  return std::visit(FailedEnd{std::move(text)}, job);
}

void run_job(Job job, const JobServices& services) {
  // One overload per kind of job, so a kind without a body does not compile.
  struct Runner {
    const JobServices& services;
    // The overloads that move take a non-const reference: the body is moved out of the variant,
    // but the variant keeps its alternative, which failed_job_end reads afterwards.
    void operator()(job::VersionList& body) const { quick_start_worker(std::move(body)); }
    void operator()(job::News& body) const { news_worker(std::move(body)); }
    void operator()(const job::ServerPresence& body) const { set_presence_server(server_list_worker(body)); }
    void operator()(job::DeviceLogin& body) const { device_login_worker(std::move(body), services); }
    void operator()(job::SettingsBackup& body) const { options_backup_worker(std::move(body)); }
    void operator()(job::ModJob& body) const { mod_job_worker(std::move(body)); }
    void operator()(job::ConfiguredProfile& body) const { configured_profile_worker(std::move(body)); }
    void operator()(job::CopyProfile& body) const { copy_profile_worker(std::move(body)); }
    void operator()(job::Launch& body) const { launch_worker(std::move(body), services.credentials); }
    void operator()(job::Java& body) const { java_worker(std::move(body)); }
    void operator()(job::InstallVersion& body) const { install_version_worker(std::move(body)); }
    void operator()(job::InstallProfile& body) const { install_profile_worker(std::move(body)); }
  };
  // Kept aside, as the body consumes the job it is handed.
  const std::optional<EventSender> events = std::visit(
      [](const auto& body) -> std::optional<EventSender> {
        if constexpr (requires { body.events; }) {
          // The copy shares the queue and keeps the job number, so a failure sent through it still
          // counts as this job's.
          return body.events;
        } else {
          return std::nullopt;
        }
      },
      job);
  try {
    std::visit(Runner{services}, job);
  } catch (...) {
    // A job thread has nothing above it to take an exception: it would end the launcher.
    std::optional<Event> end = failed_job_end(job, thrown_text());
    // Both are empty for the server presence, whose failure therefore ends without a report.
    if (events && end) events->send(std::move(*end));
  }
}

}  // namespace zenvar

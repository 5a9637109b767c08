/*
 * Does the work of the jobs that install or play the game and of those that check or install Java.
 * The game jobs all end up in run_launch, which packs their data into one LaunchRequest for
 * launch_profile; the install flag, the join target and the credentials tell the cases apart.
 * launch_worker settles the mods folder, prepares the client mod when asked, looks for Java and
 * only then launches. Progress travels through status_reporter, and each worker reports its
 * outcome as an event on the job's own sender.
 */
#include "core/launch_jobs.h"

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <fmt/format.h>

#include "community/server_list.h"
#include "core/status_reporter.h"
#include "foundation/clients.h"
#include "game/game_files.h"
#include "game/java_detection.h"
#include "mods/mod_recovery.h"
#include "mods/performance_install.h"
#include "game/java_install.h"
#include "game/launch.h"
#include "loaders/loader_dispatch.h"
#include "profiles/profile_folders.h"
#include "zclient/editions.h"
#include "zclient/install_zclient.h"

namespace zenvar {
namespace {

// The credentials default to null because the install-only calls leave them out; only a start that
// plays passes the store on.
Status run_launch(const std::filesystem::path& data_dir, const State& records, const ManifestVersion& version,
                  const CancelFlag& cancel, const EventSender& events, bool install_only,
                  std::optional<JoinTarget> join, std::shared_ptr<platform::CredentialStore> credentials = nullptr) {
  const LoaderDispatch loaders;
  // The news callback captures its own copy of the sender, which shares the queue, so it does not
  // depend on the caller's reference staying valid.
  const LaunchRequest request{.data_dir = data_dir,
                              .settings = records,
                              .version = version,
                              .cancel = cancel,
                              .report = status_reporter(events),
                              .install_only = install_only,
                              .join = std::move(join),
                              .credentials = std::move(credentials),
                              .news = [events](const GameNews& news) { events.send(event::Game{news}); }};
  // One LoaderDispatch fills both places in LaunchLoaders and lives until launch_profile returns.
  return launch_profile(request, LaunchLoaders{loaders, loaders});
}

event::Finished finished_with(const Status& outcome) {
  if (!outcome) return event::Finished{std::unexpected(outcome.error().text())};
  return event::Finished{};
}

}  // namespace

// launch_worker passes this function itself to install_zclient, so its signature is tied to that
// call as well.
std::vector<Server> launcher_server_list(const std::filesystem::path& data_dir) {
  return load_servers(data_dir).servers;
}

// The Java major needed is read from the version's own document, so the folders, the HTTP client
// and the document come first, and a failure of any of them is returned as it is. Java that is not
// installed is no error here but the JavaMissing value of the status.
Result<JavaStatus> java_status_for_version(const std::filesystem::path& data_dir, std::string_view java_path,
                                           const ManifestVersion& version) {
  auto folders = version_folders(data_dir, version);
  if (!folders) return std::unexpected(folders.error());
  auto client = game_files_http_client();
  if (!client) return std::unexpected(client.error());
  // The check is short and its answer is needed whole, so nothing ever raises this flag.
  const std::atomic<bool> never_cancelled{false};
  auto document = fetch_version_document(*client, *folders, version, &never_cancelled);
  if (!document) return std::unexpected(document.error());
  return find_java(data_dir, java_path, java_major_of(*document));
}

void java_worker(job::Java job) {
  auto status = java_status_for_version(job.data_dir, job.java_path, job.version);
  if (!status) {
    const std::string text = status.error().text();
    // An error goes out as the event that matches the kind of request, the same choice
    // failed_job_end makes for a Java job.
    if (job.install) {
      job.events.send(event::JavaInstalled{std::unexpected(text)});
    } else {
      job.events.send(event::JavaChecked{std::unexpected(text)});
    }
    return;
  }
  if (!job.install) {
    job.events.send(event::JavaChecked{std::move(*status)});
    return;
  }
  // Each alternative of the status carries a major, so this works whether Java was found or is
  // missing. With install set, the status serves for this number alone and the runtime is
  // installed in either case.
  const std::uint32_t major = std::visit([](const auto& found) { return found.major; }, *status);
  auto installed = install_java_runtime(job.data_dir, major, *job.cancel, status_reporter(job.events));
  if (!installed) {
    job.events.send(event::JavaInstalled{std::unexpected(installed.error().text())});
    return;
  }
  job.events.send(event::JavaInstalled{JavaStatus(JavaReady{major, std::move(*installed)})});
}

namespace {

// The game folder the launch plays from: the client mod's own, or the selected profile's.
std::optional<std::filesystem::path> played_game_folder(const job::Launch& job) {
  // The client mod is tested first because its launch ignores the selected profile. A job without
  // a selected profile yields none, and launch_worker then skips settling the mods.
  if (job.zclient) return zclient_game_dir(job.data_dir);
  const std::optional<Profile> profile = selected_profile(job.records);
  if (!profile) return std::nullopt;
  return profile_game_dir(job.data_dir, *profile);
}

}  // namespace

void launch_worker(job::Launch job, std::shared_ptr<platform::CredentialStore> credentials) {
  // A mod change that a launcher left half done is settled before the game sees the mods folder.
  if (const auto game_dir = played_game_folder(job)) {
    if (const Status settled = settle_game_folder_mods(*game_dir); !settled) {
      job.events.send(event::Finished{std::unexpected(settled.error().text())});
      return;
    }
  }
  if (job.zclient) {
    // The client mod plays under its own profile, in its own game folder, whatever is selected.
    auto profile = install_zclient(job.data_dir, launcher_server_list);
    if (!profile) {
      job.events.send(event::Finished{std::unexpected(fmt::format("ZClient hazırlanamadı: {}", profile.error().text()))});
      return;
    }
    // The id must be read before the next line moves the profile away. Only the job's copy of the
    // records changes: run_launch then sees a single profile, already selected, while the player's
    // own list and selection stay as they were.
    job.records.selected_profile = profile->id;
    job.records.profiles = {std::move(*profile)};
  }
  auto java = java_status_for_version(job.data_dir, job.records.java_path, job.version);
  if (!java) {
    job.events.send(event::Finished{std::unexpected(java.error().text())});
    return;
  }
  // Missing Java ends the job with JavaChecked instead of Finished, so the core receives the
  // status itself and not just an error text.
  if (std::holds_alternative<JavaMissing>(*java)) {
    job.events.send(event::JavaChecked{std::move(*java)});
    return;
  }
  if (job.install_only) {
    const Status installed = run_launch(job.data_dir, job.records, job.version, job.cancel, job.events, true, {});
    if (installed) {
      // Sent before Finished because events are received in the order they were sent, and Finished
      // is the job's last word.
      status_reporter(job.events)(fmt::format("ZClient {} kuruldu. Oyuna Gir ile hemen başlayabilirsin.", job.version.id));
    }
    job.events.send(finished_with(installed));
    return;
  }
  // This is the last use of the join target and the credentials, so both are moved into the
  // launch.
  job.events.send(finished_with(run_launch(job.data_dir, job.records, job.version, job.cancel, job.events, false,
                                           std::move(job.join), std::move(credentials))));
}

void install_version_worker(job::InstallVersion job) {
  if (job.plan) {
    std::vector<Uuid> listed;
    // The ids come from the job's copy of the records, which lists the Quick profile too.
    // Leftovers are removed before the new pack is added, and a pack that fails ends the job
    // before any version files are installed.
    for (const Profile& held : job.records.profiles) listed.push_back(held.id);
    remove_pack_leftovers(job.data_dir, listed);
    if (auto pack = add_performance_pack(job.data_dir, job.quick_profile, *job.plan, *job.cancel, status_reporter(job.events));
        !pack) {
      job.events.send(event::QuickInstalled{std::unexpected(pack.error().text())});
      return;
    }
  }
  const Status installed = run_launch(job.data_dir, job.records, job.version, job.cancel, job.events, true, {});
  if (!installed) {
    job.events.send(event::QuickInstalled{std::unexpected(installed.error().text())});
    return;
  }
  // On success the event carries the Quick profile itself, so the core receives it without looking
  // it up by id.
  job.events.send(event::QuickInstalled{std::move(job.quick_profile)});
}

void install_profile_worker(job::InstallProfile job) {
  // Uses the same path as a play start, but with install_only set and neither a join target nor
  // credentials.
  job.events.send(
      finished_with(run_launch(job.data_dir, job.records, job.version, job.cancel, job.events, true, {})));
}

}  // namespace zenvar

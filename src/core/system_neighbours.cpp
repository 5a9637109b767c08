/*
 * Connects the core's interface to the rest of the program. Most methods forward to a free
 * function of the same name, adding the shared credential store or the opener where it is needed.
 * Jobs run on detached threads that hold their own copy of these services, so they don't depend on
 * this object staying alive. The presence thread is reached through a channel object that the core
 * keeps.
 */
#include "core/system_neighbours.h"

#include <system_error>
#include <thread>
#include <utility>

#include "auth/stored_sessions.h"
#include "community/presence_thread.h"
#include "core/job_workers.h"
#include "foundation/shell_open.h"
#include "profiles/backups.h"
#include "profiles/migration.h"
#include "profiles/profile_folders.h"
#include "zclient/edition_choice.h"
#include "zclient/install_zclient.h"

namespace zenvar {

SystemNeighbours::SystemNeighbours() : SystemNeighbours(platform::make_secret_service_store()) {}

SystemNeighbours::SystemNeighbours(std::shared_ptr<platform::CredentialStore> credentials, platform::Opener opener)
    : services_{std::move(credentials), std::move(opener)} {}

bool SystemNeighbours::start_job(Job job) {
  try {
    // services_ is captured by copy, which gives the thread its own share of the store. The lambda
    // is mutable because the job is moved out of it when it runs.
    std::thread([job = std::move(job), services = services_]() mutable { run_job(std::move(job), services); })
        .detach();
  } catch (const std::system_error&) {
    // std::thread throws this when the system can't start a thread; the caller then gets false and
    // the job never runs.
    return false;
  }
  return true;
}

Status SystemNeighbours::prepare_data_dir(const std::filesystem::path& data_dir) {
  // The zenvar:: prefix is needed here and in the calls below: inside the class the bare name
  // would find the member and hide the free function.
  return zenvar::prepare_data_dir(data_dir, *services_.credentials);
}

namespace {

// The core's end of the presence thread's channel.
class PresenceThreadChannel final : public PresenceChannel {
 public:
  explicit PresenceThreadChannel(std::shared_ptr<TextChannel::Sender> sender) : sender_(std::move(sender)) {}
  bool send_application_id(std::string id) override {
    sender_->send(std::move(id));
    return true;
  }

 private:
  // Shared ownership keeps the sending end in existence for as long as the core holds this
  // channel.
  std::shared_ptr<TextChannel::Sender> sender_;
};

}  // namespace

std::shared_ptr<PresenceChannel> SystemNeighbours::start_presence(std::string application_id) {
  return std::make_shared<PresenceThreadChannel>(zenvar::start_presence(std::move(application_id)));
}
void SystemNeighbours::set_presence_server(std::optional<PresenceServer> server) {
  zenvar::set_presence_server(std::move(server));
}
void SystemNeighbours::presence_game_started(bool zclient) { zenvar::presence_game_started(zclient); }
void SystemNeighbours::presence_game_stopped() { zenvar::presence_game_stopped(); }

Status SystemNeighbours::delete_microsoft_session(const Account& account) {
  return zenvar::delete_microsoft_session(*services_.credentials, account);
}

Result<std::optional<std::filesystem::path>> SystemNeighbours::backup_profile_settings(
    const std::filesystem::path& data_dir, const Profile& profile) {
  // Called without a notice callback, unlike the backup job, so this path passes on no progress
  // texts.
  return zenvar::backup_profile_settings(data_dir, profile);
}

std::string SystemNeighbours::zclient_selected_version(const std::filesystem::path& data_dir) {
  return std::string(zenvar::zclient_selected_version(data_dir).minecraft);
}

std::optional<Uuid> SystemNeighbours::zclient_linked_profile(const std::filesystem::path& data_dir) {
  // Only a profile the client mod made may leave the launcher's list; a player's own never does.
  const auto linked = zenvar::zclient_linked_profile(data_dir);
  // Both an absent link and a link to a profile the client mod didn't make give nullopt. The first
  // test must stay first, since the second reads the linked id.
  if (!linked || !is_client_mod_made_profile(data_dir, *linked)) return std::nullopt;
  return linked;
}

Status SystemNeighbours::open_folder(const std::filesystem::path& data_dir, const std::filesystem::path& folder) {
  return open_in_explorer(data_dir, folder, services_.opener);
}

Status SystemNeighbours::open_external_link(const std::string& url) {
  return zenvar::open_external_link(url, services_.opener);
}

}  // namespace zenvar

#pragma once

// A CoreNeighbours for tests: records every job start and every call to the chat presence, the
// credential store, the settings backup and the desktop opener, and answers as the test set.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/neighbours.h"

namespace zenvar::testing {

class FakePresenceChannel : public PresenceChannel {
 public:
  bool send_application_id(std::string id) override {
    sent_ids.push_back(std::move(id));
    return true;
  }
  std::vector<std::string> sent_ids;
};

class FakeNeighbours : public CoreNeighbours {
 public:
  bool start_job(Job job) override {
    if (refuse_jobs) return false;
    jobs.push_back(std::move(job));
    return true;
  }
  Status prepare_data_dir(const std::filesystem::path&) override { return prepare_result; }
  std::shared_ptr<PresenceChannel> start_presence(std::string application_id) override {
    presence_started_with = std::move(application_id);
    return presence;
  }
  void set_presence_server(std::optional<PresenceServer> server) override {
    presence_servers.push_back(std::move(server));
  }
  void presence_game_started(bool zclient) override { games_started.push_back(zclient); }
  void presence_game_stopped() override { ++games_stopped; }
  Status delete_microsoft_session(const Account& account) override {
    if (session_delete_failure) return fail(*session_delete_failure, Error("erişim reddedildi"));
    deleted_sessions.push_back(account.id);
    return {};
  }
  Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path& data_dir,
                                                                       const Profile& profile) override {
    if (backup_failure) return fail(*backup_failure, Error("disk dolu"));
    backed_up_profiles.push_back(profile.id);
    return std::optional(data_dir / "backups" / profile.id.to_string() / "options.zip");
  }
  std::string zclient_selected_version(const std::filesystem::path&) override { return zclient_version; }
  std::optional<Uuid> zclient_linked_profile(const std::filesystem::path&) override { return zclient_link; }
  Status open_folder(const std::filesystem::path&, const std::filesystem::path& folder) override {
    if (open_failure) return fail(*open_failure);
    opened_folders.push_back(folder);
    return {};
  }
  Status open_external_link(const std::string& url) override {
    if (open_failure) return fail(*open_failure);
    opened_links.push_back(url);
    return {};
  }

  // The jobs started, in order; refuse_jobs makes the system refuse every new thread.
  std::vector<Job> jobs;
  bool refuse_jobs = false;

  Status prepare_result;

  // The chat presence: the id it was started with, and the channel handed back (none: no
  // presence runs).
  std::optional<std::string> presence_started_with;
  std::shared_ptr<FakePresenceChannel> presence;
  std::vector<std::optional<PresenceServer>> presence_servers;
  std::vector<bool> games_started;
  int games_stopped = 0;

  // Deleted stored sessions, by account id; a failure text makes every deletion fail.
  std::vector<Uuid> deleted_sessions;
  std::optional<std::string> session_delete_failure;

  std::vector<Uuid> backed_up_profiles;
  std::optional<std::string> backup_failure;

  std::string zclient_version = "1.21.4";
  std::optional<Uuid> zclient_link;

  std::vector<std::filesystem::path> opened_folders;
  std::vector<std::string> opened_links;
  std::optional<std::string> open_failure;
};

}  // namespace zenvar::testing

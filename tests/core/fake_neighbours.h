#pragma once

// A CoreNeighbours for tests: records every job and call, answers with what the test set.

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
    if (!jobs_start) return false;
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
    deleted_sessions.push_back(account);
    return delete_session_result;
  }
  Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path&,
                                                                       const Profile& profile) override {
    backed_up.push_back(profile);
    return backup_result;
  }
  std::string zclient_selected_version(const std::filesystem::path&) override { return zclient_version; }
  std::optional<Uuid> zclient_linked_profile(const std::filesystem::path&) override { return zclient_linked; }
  Status open_folder(const std::filesystem::path&, const std::filesystem::path& folder) override {
    opened_folders.push_back(folder);
    return open_result;
  }
  Status open_external_link(const std::string& url) override {
    opened_links.push_back(url);
    return open_result;
  }

  // Answers.
  bool jobs_start = true;
  Status prepare_result;
  std::shared_ptr<FakePresenceChannel> presence = std::make_shared<FakePresenceChannel>();
  Status delete_session_result;
  Result<std::optional<std::filesystem::path>> backup_result = std::optional<std::filesystem::path>();
  std::string zclient_version = "1.21.4";
  std::optional<Uuid> zclient_linked;
  Status open_result;

  // Records.
  std::vector<Job> jobs;
  std::optional<std::string> presence_started_with;
  std::vector<std::optional<PresenceServer>> presence_servers;
  std::vector<bool> games_started;
  int games_stopped = 0;
  std::vector<Account> deleted_sessions;
  std::vector<Profile> backed_up;
  std::vector<std::filesystem::path> opened_folders;
  std::vector<std::string> opened_links;
};

}  // namespace zenvar::testing

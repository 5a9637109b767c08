#pragma once

// An App driven turn by turn, without threads: its neighbours record every job start and every
// call to the chat presence, the credential store and the settings backup.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/actions.h"
#include "core/app.h"
#include "core/neighbours.h"
#include "support/temp_dir.h"

namespace zenvar::action_test {

class RecordingPresence : public PresenceChannel {
 public:
  bool send_application_id(std::string id) override {
    sent_ids.push_back(std::move(id));
    return true;
  }
  std::vector<std::string> sent_ids;
};

class RecordingNeighbours : public CoreNeighbours {
 public:
  bool start_job(Job job) override;
  Status prepare_data_dir(const std::filesystem::path&) override { return {}; }
  std::shared_ptr<PresenceChannel> start_presence(std::string) override { return nullptr; }
  void set_presence_server(std::optional<PresenceServer> server) override { presence_servers.push_back(server); }
  void presence_game_started(bool zclient) override { games_started.push_back(zclient); }
  void presence_game_stopped() override { ++games_stopped; }
  Status delete_microsoft_session(const Account& account) override;
  Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path& data_dir,
                                                                       const Profile& profile) override;
  std::string zclient_selected_version(const std::filesystem::path&) override { return zclient_version; }
  std::optional<Uuid> zclient_linked_profile(const std::filesystem::path&) override { return zclient_link; }
  Status open_folder(const std::filesystem::path&, const std::filesystem::path&) override { return {}; }
  Status open_external_link(const std::string&) override { return {}; }

  // The jobs started, in order; refuse_jobs makes the system refuse every new thread.
  std::vector<Job> jobs;
  bool refuse_jobs = false;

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
};

class CoreActionTest : public ::testing::Test {
 protected:
  CoreActionTest();

  void act(CoreAction action) { handle_action(app, std::move(action)); }
  // Sends the events as a job would and runs one tick.
  void tick(std::vector<Event> events);

  static ManifestVersion version(const std::string& id);
  // Lists the versions in the App's version list.
  void list_versions(const std::vector<std::string>& ids);
  // Lists a profile in the records (as loaded, without a save) and returns it.
  Profile listed_profile(const std::string& name, const std::string& version_id, bool select = true);
  Account listed_account(const std::string& name, AccountKind kind, bool select = true);

  // Every later save fails: the data folder lies under a regular file.
  void break_saving();

  // The status texts queued since the start, in order.
  std::vector<std::string> queued_statuses() const;

  template <class J>
  const J* last_job() const {
    if (neighbours.jobs.empty()) return nullptr;
    return std::get_if<J>(&neighbours.jobs.back());
  }

  testing::TempDir dir;
  RecordingNeighbours neighbours;
  App app;
};

}  // namespace zenvar::action_test

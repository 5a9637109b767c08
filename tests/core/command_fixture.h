#pragma once

// A core App on a temporary data folder, with neighbours that record what the core asks of them
// (jobs started, folders and links opened) instead of doing it, so commands run turn by turn
// without threads.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/app.h"
#include "core/core_queue.h"
#include "core/jobs.h"
#include "core/neighbours.h"
#include "support/temp_dir.h"

namespace zenvar::testing {

class RecordingNeighbours final : public CoreNeighbours {
 public:
  std::vector<Job> jobs;
  bool refuse_jobs = false;
  std::vector<std::filesystem::path> opened_folders;
  std::vector<std::string> opened_links;
  std::optional<std::string> open_failure;  // the opener's error, when set
  std::string zclient_version = "1.21.4";

  bool start_job(Job job) override;
  Status prepare_data_dir(const std::filesystem::path&) override { return {}; }
  std::shared_ptr<PresenceChannel> start_presence(std::string) override { return nullptr; }
  void set_presence_server(std::optional<PresenceServer>) override {}
  void presence_game_started(bool) override {}
  void presence_game_stopped() override {}
  Status delete_microsoft_session(const Account&) override { return {}; }
  Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path&,
                                                                       const Profile&) override {
    return std::nullopt;
  }
  std::string zclient_selected_version(const std::filesystem::path&) override { return zclient_version; }
  std::optional<Uuid> zclient_linked_profile(const std::filesystem::path&) override { return std::nullopt; }
  Status open_folder(const std::filesystem::path& data_dir, const std::filesystem::path& folder) override;
  Status open_external_link(const std::string& url) override;
};

ManifestVersion official_version(const std::string& id);
Profile make_profile(const std::string& name, ProfileKind kind, const std::string& version,
                     Loader loader = Loader::Vanilla, std::optional<std::string> loader_version = std::nullopt);

class CommandTest : public ::testing::Test {
 protected:
  CommandTest();

  // Setup edits of the records, straight into the App.
  Profile add_profile(Profile profile, bool selected = false);
  Account add_account(const std::string& name, bool selected = false);
  // Every later save fails: the data folder lies under a regular file.
  void break_saving();
  // An App that can launch: an account, a selected Vanilla profile and its official version.
  void make_launchable();

  template <typename J>
  J& only_job() {
    EXPECT_EQ(neighbours.jobs.size(), 1u);
    return std::get<J>(neighbours.jobs.at(0));
  }

  TempDir data;
  RecordingNeighbours neighbours;
  App app;
};

// The reply's error text, or a note that it was a snapshot.
std::string error_of(const CoreResult& result);

}  // namespace zenvar::testing

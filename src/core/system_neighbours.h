#pragma once

// The core's neighbours in the program: job threads, the chat presence, the system's credential
// store, the profiles' settings backup, the client mod's state file and the desktop opener.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/job_workers.h"
#include "core/neighbours.h"
#include "platform/credential_store.h"
#include "platform/opener.h"

namespace zenvar {

class SystemNeighbours final : public CoreNeighbours {
 public:
  // With the desktop's Secret Service as the credential store and the desktop's own opener.
  SystemNeighbours();
  // The jobs keep their share of the store as long as they run; `opener` shows the sign-in page,
  // the folders and the links.
  explicit SystemNeighbours(std::shared_ptr<platform::CredentialStore> credentials,
                            platform::Opener opener = platform::system_opener());

  // Runs the job on a detached thread of its own, with the store and the opener.
  bool start_job(Job job) override;
  Status prepare_data_dir(const std::filesystem::path& data_dir) override;

  std::shared_ptr<PresenceChannel> start_presence(std::string application_id) override;
  void set_presence_server(std::optional<PresenceServer> server) override;
  void presence_game_started(bool zclient) override;
  void presence_game_stopped() override;

  // Removes a Microsoft account's stored refresh token; an absent one is no error.
  Status delete_microsoft_session(const Account& account) override;
  Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path& data_dir,
                                                                       const Profile& profile) override;

  std::string zclient_selected_version(const std::filesystem::path& data_dir) override;
  // The profile the state file names, unless it is the client mod's own profile.
  std::optional<Uuid> zclient_linked_profile(const std::filesystem::path& data_dir) override;

  Status open_folder(const std::filesystem::path& data_dir, const std::filesystem::path& folder) override;
  Status open_external_link(const std::string& url) override;

 private:
  JobServices services_;
};

}  // namespace zenvar

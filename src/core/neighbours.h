#pragma once

// Everything the core reaches outside its own state on its own thread: job threads, the chat
// presence, the desktop opener, the credential store, the client mod's state and the settings
// backup it makes before a version change. The program wires the real ones; tests hand in fakes
// and drive the core turn by turn without threads or sleeps.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "community/presence_state.h"
#include "core/jobs.h"
#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/profile.h"
#include "records/state.h"

namespace zenvar {

// The sending side of the chat-presence thread's channel; dropping it ends that thread.
class PresenceChannel {
 public:
  virtual ~PresenceChannel() = default;
  // False when the thread has gone; callers ignore it.
  virtual bool send_application_id(std::string id) = 0;
};

class CoreNeighbours {
 public:
  virtual ~CoreNeighbours() = default;

  // Starts the job detached; false when it could not be started.
  virtual bool start_job(Job job) = 0;

  // The data folder's start-up check and migration (before the single-instance lock).
  virtual Status prepare_data_dir(const std::filesystem::path& data_dir) = 0;

  // Chat presence. start_presence gives nothing when this build or system has none.
  virtual std::shared_ptr<PresenceChannel> start_presence(std::string application_id) = 0;
  virtual void set_presence_server(std::optional<PresenceServer> server) = 0;
  virtual void presence_game_started(bool zclient) = 0;
  virtual void presence_game_stopped() = 0;

  // A Microsoft account's stored sign-in; other kinds have none.
  virtual Status delete_microsoft_session(const Account& account) = 0;

  // The backup taken before the selected profile's version changes; nothing when the profile
  // has no game settings yet.
  virtual Result<std::optional<std::filesystem::path>> backup_profile_settings(const std::filesystem::path& data_dir,
                                                                               const Profile& profile) = 0;

  // The client mod's state: its selected game version, and a launcher profile an older
  // installation was linked to.
  virtual std::string zclient_selected_version(const std::filesystem::path& data_dir) = 0;
  virtual std::optional<Uuid> zclient_linked_profile(const std::filesystem::path& data_dir) = 0;

  // The desktop: a folder in the file manager (inside the data folder only), a link in the browser.
  virtual Status open_folder(const std::filesystem::path& data_dir, const std::filesystem::path& folder) = 0;
  virtual Status open_external_link(const std::string& url) = 0;
};

}  // namespace zenvar

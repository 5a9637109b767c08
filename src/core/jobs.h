#pragma once

// The long operations the core starts, as data: everything a job thread receives, copied or
// shared, at the moment the core starts it. The core decides what runs; CoreNeighbours::start_job
// decides how (a detached thread in the program, a recording fake in tests).

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/command.h"
#include "core/event_channel.h"
#include "game/launch_arguments.h"
#include "records/profile.h"
#include "records/services/version_manifest.h"
#include "records/state.h"

namespace zenvar {

namespace job {
// The version list, with the start suggestion.
struct VersionList {
  EventSender events;
  std::filesystem::path data_dir;
  std::vector<Profile> profiles;
  LockShare lock;
};
struct News {
  EventSender events;
  LockShare lock;
};
// Looks the server up in the server list and shows it in the chat presence.
struct ServerPresence {
  std::filesystem::path data_dir;
  std::string address;
};
struct DeviceLogin {
  EventSender events;
  std::string microsoft_client_id_text;
  CancelFlag cancel;
  LockShare lock;
  std::filesystem::path data_dir;  // its appearance.json names the language of the browser's page
};
struct SettingsBackup {
  EventSender events;
  std::filesystem::path data_dir;
  Profile profile;
  bool restore = false;
  LockShare lock;
};
struct ModJob {
  EventSender events;
  std::filesystem::path data_dir;
  Profile profile;
  ModJobProcedure procedure;
  CancelFlag cancel;
  LockShare lock;
};
struct ConfiguredProfile {
  EventSender events;
  Profile profile;
  std::filesystem::path data_dir;
  CancelFlag cancel;
  LockShare lock;
  std::optional<PerformancePlan> plan;
  std::vector<Uuid> listed_profiles;  // the ids the records held when the job began
};
struct CopyProfile {
  EventSender events;
  std::filesystem::path data_dir;
  Profile source;
  std::string name;
  CancelFlag cancel;
  LockShare lock;
};
struct Launch {
  EventSender events;
  std::filesystem::path data_dir;
  State records;
  ManifestVersion version;
  std::optional<JoinTarget> join;
  CancelFlag cancel;
  LockShare lock;
  bool zclient = false;
  bool install_only = false;
};
struct Java {
  EventSender events;
  std::filesystem::path data_dir;
  std::string java_path;
  ManifestVersion version;
  CancelFlag cancel;
  LockShare lock;
  bool install = false;
};
// Installs a version into the shared store for a Quick profile.
struct InstallVersion {
  EventSender events;
  std::filesystem::path data_dir;
  Profile quick_profile;
  State records;  // the Quick profile listed and selected
  ManifestVersion version;
  CancelFlag cancel;
  LockShare lock;
  std::optional<PerformancePlan> plan;  // added to the Quick profile before the version
};
struct InstallProfile {
  EventSender events;
  std::filesystem::path data_dir;
  State records;
  ManifestVersion version;
  CancelFlag cancel;
  LockShare lock;
};
}  // namespace job

using Job = std::variant<job::VersionList, job::News, job::ServerPresence, job::DeviceLogin, job::SettingsBackup,
                         job::ModJob, job::ConfiguredProfile, job::CopyProfile, job::Launch, job::Java,
                         job::InstallVersion, job::InstallProfile>;

}  // namespace zenvar

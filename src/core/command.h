#pragma once

// One request to the core. The interface's command handlers and the bridge sign-in build them;
// only handle_command consumes them. The variants keep the order in which the interface numbers
// them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "core/event_channel.h"
#include "core/one_shot.h"
#include "foundation/error.h"
#include "foundation/uuid.h"
#include "game/game_files.h"
#include "mods/performance_pack.h"
#include "records/installation_records.h"
#include "records/profile.h"
#include "records/snapshot.h"
#include "records/state.h"

namespace zenvar {

// The procedure a mod command hands to the mod job thread: it runs once, with the data folder,
// the profile, the job's cancel flag and a reporter for its status texts.
using ModJobProcedure = std::move_only_function<Status(const std::filesystem::path& data_dir, const Profile& profile,
                                                       const CancelFlag& cancel, StatusReport report)>;

// How a waiting command learns the end of a profile-creation job.
using CompletionResult = std::expected<void, std::string>;
using CompletionSender = OneShotSender<CompletionResult>;

namespace command {
struct ModJob {
  Uuid profile;
  ModJobProcedure job;
};
struct ListProfiles {};
struct InstallVersion {
  Combination combination;
  std::optional<PerformancePlan> plan;  // consented, taken from the plan store
};
struct SelectQuick {
  Uuid id;
};
struct LaunchQuick {
  Uuid id;
};
struct RemoveVersion {
  Combination combination;
  bool confirmed = false;
};
struct ProfileAction {
  Uuid id;
  ProfileOperation operation = ProfileOperation::Play;
};
struct CreateConfiguredProfile {
  std::string name;
  std::string version_id;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
  CompletionSender completion;
  std::optional<PerformancePlan> plan;  // consented, taken from the plan store
};
struct Snapshot {};
struct ListVersions {
  bool refresh = false;
};
struct CreateProfile {
  std::string name;
  std::string version_id;
};
struct CreateLoaderProfile {
  std::string name;
  std::string version_id;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
  Appearance appearance;
};
struct RemoveProfile {
  Uuid id;
};
struct RenameProfile {
  Uuid id;
  std::string name;
};
struct CopyProfile {
  Uuid id;
  std::string name;
};
struct InstallProfile {
  Uuid id;
};
struct SelectProfile {
  Uuid id;
};
struct SelectVersion {
  std::string version_id;
};
struct SetProfileLoader {
  Uuid id;
  std::string version;
  Loader loader = Loader::Vanilla;
  std::optional<std::string> loader_version;
};
struct AddLocalAccount {
  std::string name;
};
struct MicrosoftLogin {};
struct RemoveAccount {
  Uuid id;
};
struct SelectAccount {
  Uuid id;
};
struct SaveSettings {
  Settings settings;
};
struct GetNews {
  bool refresh = false;
};
struct CheckJava {};
struct InstallJava {};
struct LaunchGame {};
struct AddMicrosoftAccount {
  Account account;
};
struct ZClientPlay {};
struct ZClientInstall {};
struct JoinServer {
  std::string address;
  std::optional<std::uint16_t> port;
  bool zclient = false;
};
struct CancelOperation {};
struct BackupProfile {};
struct RestoreProfile {
  bool confirmed = false;
};
struct RecoverProfiles {};
struct OpenFolder {
  FolderTarget target = FolderTarget::Root;
};
struct OpenExternal {
  std::string url;
};
}  // namespace command

using Command =
    std::variant<command::ModJob, command::ListProfiles, command::InstallVersion, command::SelectQuick,
                 command::LaunchQuick, command::RemoveVersion, command::ProfileAction,
                 command::CreateConfiguredProfile, command::Snapshot, command::ListVersions, command::CreateProfile,
                 command::CreateLoaderProfile, command::RemoveProfile, command::RenameProfile, command::CopyProfile,
                 command::InstallProfile, command::SelectProfile, command::SelectVersion, command::SetProfileLoader,
                 command::AddLocalAccount, command::MicrosoftLogin, command::RemoveAccount, command::SelectAccount,
                 command::SaveSettings, command::GetNews, command::CheckJava, command::InstallJava,
                 command::LaunchGame, command::AddMicrosoftAccount, command::ZClientPlay, command::ZClientInstall,
                 command::JoinServer, command::CancelOperation, command::BackupProfile, command::RestoreProfile,
                 command::RecoverProfiles, command::OpenFolder, command::OpenExternal>;

static_assert(std::variant_size_v<Command> == 38);

}  // namespace zenvar

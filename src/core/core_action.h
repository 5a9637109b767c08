/*
 * Defines the closed set of operations the core applies to its App, as plain structs gathered in
 * one variant. Some carry the text or the full record they work on; the others are empty tags, so
 * whatever they need has to come from the App itself. Several share a name with a command, and
 * only the namespace tells the two apart.
 */
#pragma once

// The core's own operations on its state. handle_command turns commands into them; the core
// loop runs Tick after every turn.

#include <string>
#include <variant>

#include "records/profile.h"
#include "records/services/version_manifest.h"
#include "records/state.h"

namespace zenvar {

namespace action {
// Handled after a request, a wake or a timeout alike; only a closed queue ends the turn before it.
struct Tick {};
struct SetAccountName {
  std::string text;
};
struct SetProfileName {
  std::string text;
};
struct SetMicrosoftClientId {
  std::string text;
};
struct SetDiscordClientId {
  std::string text;
};
struct SetJavaPath {
  std::string text;
};
struct SetMemory {
  std::string text;
};
// Carries no name, unlike command::AddLocalAccount.
struct AddLocalAccount {};
struct MicrosoftLogin {};
struct RemoveAccount {};
// Holds the whole record where command::SelectAccount holds an id; find_account leads from one to
// the other.
struct SelectAccount {
  Account account;
};
struct SelectProfile {
  Profile profile;
};
struct SelectVersion {
  ManifestVersion version;
};
struct CreateProfile {};
struct RemoveProfile {};
struct SaveSettings {};
struct RefreshVersions {};
struct LaunchGame {};
struct StartZClient {
  bool install_only = false;
};
struct Cancel {};
struct CheckJava {};
struct InstallJava {};
struct BackupProfile {};
struct ConfirmRestore {};
struct RestoreProfile {};
struct RecoverProfiles {};
struct SetNewProfileVersion {
  ManifestVersion version;
};
struct FetchNews {};
}  // namespace action

using CoreAction =
    std::variant<action::Tick, action::SetAccountName, action::SetProfileName, action::SetMicrosoftClientId,
                 action::SetDiscordClientId, action::SetJavaPath, action::SetMemory, action::AddLocalAccount,
                 action::MicrosoftLogin, action::RemoveAccount, action::SelectAccount, action::SelectProfile,
                 action::SelectVersion, action::CreateProfile, action::RemoveProfile, action::SaveSettings,
                 action::RefreshVersions, action::LaunchGame, action::StartZClient, action::Cancel,
                 action::CheckJava, action::InstallJava, action::BackupProfile, action::ConfirmRestore,
                 action::RestoreProfile, action::RecoverProfiles, action::SetNewProfileVersion, action::FetchNews>;

}  // namespace zenvar

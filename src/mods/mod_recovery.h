#pragma once

// What a launcher that ended in the middle of a mod change left behind is settled at the next
// start, before a game is launched from the profile and before the next change, so that the mods
// folder holds exactly the set of mods that its manifest describes. A change the player agreed to
// is finished where it can be: an install whose staged files are whole gets its remaining files
// and its manifest, a removal its manifest without the mods, a switch its new name. It is undone
// only where it cannot be finished (a staged file missing or changed, a player's file at a name it
// needs, which stays) or where it was being undone already (it failed, or was cancelled). Every
// file removed on the way is the launcher's by the change's record and by its bytes
// (mods/mod_change.h); a file's number on the drive proves nothing, since drives that number
// their files anew at each mount (FAT, exFAT) give an old number to another file.

#include <filesystem>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/mod_manifest.h"

namespace zenvar {

// The name prefixes of the staging folders of an install, a removal and an enabling or disabling
// done by moves; the rest of the name is a UUID.
inline constexpr std::string_view kModsInstallPrefix = ".mods-install-";
inline constexpr std::string_view kModsRemovePrefix = ".mods-remove-";
inline constexpr std::string_view kModsSwitchPrefix = ".mods-switch-";

// Settles every interrupted change of the game folder; the caller holds the manifest lock. A
// manifest that cannot be read or is invalid proves nothing about any file, and the folder is
// then left as it is (the mod commands report that manifest).
Status recover_interrupted_mod_changes(const std::filesystem::path& game_dir);

// The manifest read and checked, after settling under the manifest lock what an interrupted
// change left: what every reader of a profile's mods starts from.
Result<std::vector<InstalledModEntry>> settled_mod_manifest(const std::filesystem::path& game_dir);

// One game folder settled before a game is launched from it. A folder whose game folder or mods
// folder is a link proves nothing about any file and is left as it is; a failure while settling
// is returned.
Status settle_game_folder_mods(const std::filesystem::path& game_dir);

// Every game folder of the data folder (each profile's in "instances", the client mod's) settled
// at start, under the data folder's lock, with the other interrupted writes; failures are left
// for the next launch or mod change of that profile to report.
void settle_interrupted_mod_changes(const std::filesystem::path& data_dir);

}  // namespace zenvar

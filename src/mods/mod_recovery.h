#pragma once

// What a launcher that ended in the middle of a mod change left behind is settled at the next
// start, before a game is launched from the profile and before the next change, so that the mods
// folder holds exactly the set of mods that its manifest describes: files of an unfinished
// install that the manifest does not name are removed, files of an unfinished removal that the
// manifest still names are put back, the second name of a mod being enabled or disabled is
// dropped, and a mod found only under the other of its two names (with and without ".disabled")
// takes the name the manifest gives. Only the launcher's own files are removed, as its
// own records prove them: the same file as one in its staging folder (a folder named
// ".mods-install-", ".mods-remove-" or ".mods-switch-" and a UUID), the same file under both
// names, or a file or copy that a change's record of its moves names (mods/mod_move_journal.h).
// Content never proves it: a player's file under a name the launcher also uses stays, whether
// empty, identical to a mod or the start of one.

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

// `entries` is the manifest as validated; the caller holds the manifest lock.
Status recover_interrupted_mod_changes(const std::filesystem::path& game_dir,
                                       const std::vector<InstalledModEntry>& entries);

// The manifest read and checked, after settling under the manifest lock what an interrupted
// change left: what every reader of a profile's mods starts from.
Result<std::vector<InstalledModEntry>> settled_mod_manifest(const std::filesystem::path& game_dir);

// One game folder settled before a game is launched from it. A folder whose game folder or mods
// folder is a link, or whose manifest is missing, unreadable or invalid, proves nothing about
// any file and is left as it is (the mod commands report such a manifest); a failure while
// settling is returned.
Status settle_game_folder_mods(const std::filesystem::path& game_dir);

// Every game folder of the data folder (each profile's in "instances", the client mod's) settled
// at start, under the data folder's lock, with the other interrupted writes; failures are left
// for the next launch or mod change of that profile to report.
void settle_interrupted_mod_changes(const std::filesystem::path& data_dir);

}  // namespace zenvar

#pragma once

// What a launcher that ended in the middle of a mod change left behind is settled at the next
// start, before a game is launched from the profile and before the next change, so that the mods
// folder holds exactly the set of mods that its manifest describes: files of an unfinished
// install that the manifest does not name are removed, files of an unfinished removal that the
// manifest still names are put back, the second name of a mod being enabled or disabled is
// dropped, and a mod found only under the other of its two names (with and without ".disabled")
// takes the name the manifest gives. Where the file system makes neither no-replace renames nor
// hard links, files move by copy (platform::rename_no_replace): a move stopped half way leaves its
// source whole and the start of a copy under the name it was going to, which goes. Only files
// that are provably the launcher's own (the same file as one in its staging folder, the same file
// under both names, a file whose name and content match what the manifest or the install's own
// record gives, or such a copy of a file it was moving) are touched.

#include <filesystem>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/mod_manifest.h"

namespace zenvar {

// Where the file system makes no hard links, an install moves its staged files into the mods
// folder, and the staging folder then no longer holds them. Before the first such move it
// records, in this file of its staging folder, the entries it places (in the manifest's form):
// by their names and digests recovery knows the files it moved.
inline constexpr std::string_view kModsMovingInName = "moving-in.json";
Status record_mods_moving_in(const std::filesystem::path& staging, const std::vector<InstalledModEntry>& entries);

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

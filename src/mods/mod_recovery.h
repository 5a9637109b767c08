#pragma once

// What a launcher that ended in the middle of a mod change left behind is settled before the next
// change, so that the mods folder holds exactly the set of mods that its manifest describes:
// links of an unfinished install that the manifest does not name are removed, files of an
// unfinished removal that the manifest still names are put back, and the second name of a mod
// being enabled or disabled is dropped. Only files that are provably the launcher's own (the same
// file as one in its staging folder, or the same file under both names) are touched.

#include <filesystem>
#include <vector>

#include "foundation/error.h"
#include "records/mod_manifest.h"

namespace zenvar {

// `entries` is the manifest as validated; the caller holds the manifest lock.
Status recover_interrupted_mod_changes(const std::filesystem::path& game_dir,
                                       const std::vector<InstalledModEntry>& entries);

}  // namespace zenvar

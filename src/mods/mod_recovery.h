#pragma once

// What a launcher that ended in the middle of a mod change left behind is settled before the next
// change, so that the mods folder holds exactly the set of mods that its manifest describes:
// links of an unfinished install that the manifest does not name are removed, files of an
// unfinished removal that the manifest still names are put back, the second name of a mod being
// enabled or disabled is dropped, and a mod found only under the other of its two names (with
// and without ".disabled") takes the name the manifest gives. Only files that are provably the
// launcher's own (the same file as one in its staging folder, the same file under both names, or
// a file whose content matches the manifest's digest) are touched.

#include <filesystem>
#include <vector>

#include "foundation/error.h"
#include "records/mod_manifest.h"

namespace zenvar {

// `entries` is the manifest as validated; the caller holds the manifest lock.
Status recover_interrupted_mod_changes(const std::filesystem::path& game_dir,
                                       const std::vector<InstalledModEntry>& entries);

// The manifest read and checked, after settling under the manifest lock what an interrupted
// change left: what every reader of a profile's mods starts from.
Result<std::vector<InstalledModEntry>> settled_mod_manifest(const std::filesystem::path& game_dir);

}  // namespace zenvar

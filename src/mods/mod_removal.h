#pragma once

// Removing the mods the launcher installed, and switching them off and on. Only mods named in
// the manifest are touched, and each file is checked against its digest before it moves.

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "records/mod_manifest.h"

namespace zenvar {

// The entries that removing the project would delete, in manifest order: the mod itself and the
// dependencies that were installed only for it and that no remaining mod needs.
Result<std::vector<InstalledModEntry>> plan_mod_removal(const std::filesystem::path& game_dir,
                                                        const std::string& project);

// Removes the mod (with those dependencies when asked) through a staging folder: the files move
// out, the manifest is rewritten, and only then are they deleted; a failure moves them back.
Status remove_mods(const std::filesystem::path& game_dir, const std::string& project, bool remove_dependencies);

// Renames the mod's file to or from "<name>.disabled" and records the new state.
Status set_mod_enabled(const std::filesystem::path& game_dir, const std::string& project, bool enabled);

}  // namespace zenvar

#pragma once

// A profile's installation seen from outside: the record of what it was last launched or
// installed with (written, never read), and its installation status computed from the shared
// game folder without any network.

#include <filesystem>
#include <span>

#include "foundation/error.h"
#include "records/profile.h"
#include "records/services/version_manifest.h"
#include "records/snapshot.h"

namespace zenvar {

// .zenvarlauncher-install.json in the profile's game folder:
// {"version":…,"sha1":…,"loader":…,"loader_version":… or null}, compact.
Status write_install_record(const std::filesystem::path& data_dir, const Profile& profile,
                            const ManifestVersion& version);

// Installed, not installed, or update available (the version file no longer matches the
// manifest, no longer parses, or its jar's size or the loader's merge disagree). Never fails.
ProfileStatus check_install_record(const std::filesystem::path& data_dir, const Profile& profile,
                                   std::span<const ManifestVersion> versions);

}  // namespace zenvar

#pragma once

// Puts an approved performance pack into a profile: the whole pack is assembled in a staging
// folder and moved into place in one rename, so that a failed or cancelled install leaves no
// half-filled profile behind.

#include <atomic>
#include <filesystem>
#include <optional>

#include "foundation/error.h"
#include "mods/mod_download.h"
#include "mods/performance_pack.h"
#include "records/profile.h"

namespace zenvar {

// Creates the new profile's game folder, instances/<id>, with its mods folder holding the pack
// (empty without a plan) and, with a plan, the pack's marker file.
Status install_performance_pack(const std::filesystem::path& data_dir, const Profile& profile,
                                const std::optional<PerformancePlan>& plan, const std::atomic<bool>& cancel,
                                const ModStatusCallback& status);

// Adds the pack to an existing profile's mods folder: every pack file whose name is not there
// yet moves in; a same-named file with other content fails the whole merge before anything moves.
Status add_performance_pack(const std::filesystem::path& data_dir, const Profile& profile, const PerformancePlan& plan,
                            const std::atomic<bool>& cancel, const ModStatusCallback& status);

}  // namespace zenvar

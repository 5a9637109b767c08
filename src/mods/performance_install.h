#pragma once

// Puts an approved performance pack into a profile: the whole pack is assembled in a staging
// folder and moved into place in one rename, so that a failed or cancelled install leaves no
// half-filled profile behind.

#include <atomic>
#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "mods/mod_download.h"
#include "mods/performance_pack.h"
#include "records/profile.h"

namespace zenvar {

// Creates the new profile's game folder, instances/<id>, with its mods folder holding the pack
// (empty without a plan) and, with a plan, the pack's marker file and the installed-mod manifest
// recording the pack's mods like any managed mod.
Status install_performance_pack(const std::filesystem::path& data_dir, const Profile& profile,
                                const std::optional<PerformancePlan>& plan, const std::atomic<bool>& cancel,
                                const ModStatusCallback& status);

// Adds the pack to an existing profile's mods folder the way a mod plan is applied, recording
// what it adds in the profile's manifest: a pack mod whose file is there already (same name, same
// content) stays, and is recorded when nothing records it yet; one whose project the manifest
// holds already stays as the player has it; the rest are linked in. A same-named file with other
// content ("Aynı adlı farklı bir mod var; mevcut dosyalar korundu.") or a jar that would bring a
// mod in a second time fails the whole merge before anything moves.
Status add_performance_pack(const std::filesystem::path& data_dir, const Profile& profile, const PerformancePlan& plan,
                            const std::atomic<bool>& cancel, const ModStatusCallback& status);

// What killed pack installs left in the data folder, removed at the start of the next one. A pack
// install writes a record into its folder before anything else; only a folder carrying it is a
// leftover: under .install-staging one that no running install holds (or an empty one, stopped
// before its record), under instances one named by a profile id that no listed profile has, held
// by no running install, without a profile marker, and holding nothing but the pack's mods folder
// (plain files only), its marker, a manifest, the record and empty folders. A folder that has
// become a profile (listed, or marked) only loses the record. A link at .install-staging or
// instances is not followed; what cannot be read or removed is passed over.
void remove_pack_leftovers(const std::filesystem::path& data_dir, const std::vector<Uuid>& listed_profiles);

}  // namespace zenvar

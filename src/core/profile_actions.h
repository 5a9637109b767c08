#pragma once

// The profile actions: selecting a profile or a version, creating and removing a profile,
// bringing back profiles found on disk, and the version-list job they lean on.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/app.h"
#include "records/profile.h"
#include "records/services/version_manifest.h"

namespace zenvar {

// A copy of the version-list entry with that id; none when the list lacks it.
std::optional<ManifestVersion> find_listed_version(const App& app, std::string_view id);

void select_profile(App& app, const Profile& profile);
void select_version(App& app, ManifestVersion version);
void create_profile(App& app);
void remove_selected_profile(App& app);

// Adds the profiles whose folders on disk the list lacks, adopting the records the recovery
// wrote (also while the records failed to load, which it then ends), and sets its status text.
void find_unlisted_profiles(App& app);

// Starts the version-list job (which also makes sure every profile's game folder exists).
void start_version_list_job(App& app, std::uint64_t number);

}  // namespace zenvar

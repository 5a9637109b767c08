#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/profile.h"
#include "records/snapshot.h"
#include "records/state.h"

namespace zenvar {

// The fixed id of the client mod's own profile: "ZCLIENT", then 00 80, six zero bytes and 01.
inline constexpr Uuid ZCLIENT_PROFILE_ID{
    Uuid::Bytes{'Z', 'C', 'L', 'I', 'E', 'N', 'T', 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

inline constexpr const char* kProfileMarkerName = ".zenvarlauncher-profile.json";
// The marker's earlier name: still read, never written.
inline constexpr const char* kOlderProfileMarkerName = ".zlauncher-profile.json";

// <data>/instances/<id>, or <data>/zclient/game for the client mod's profile. Creates nothing.
std::filesystem::path profile_game_dir(const std::filesystem::path& data_dir, const Profile& profile);

// Creates the game folder and its standard subfolders (mods, shaderpacks, schematics, saves,
// resourcepacks, screenshots, logs, config); existing content is never touched.
Result<std::filesystem::path> create_game_dir(const std::filesystem::path& data_dir, const Profile& profile);

// Makes sure of the game folder with its subfolders, then gives the folder numbered `number`:
// 0 the game folder itself, 1 to 8 the subfolders in the order listed above.
// A number above 8 fails with "Profil klasörü geçersiz.".
Result<std::filesystem::path> profile_subdir(const std::filesystem::path& data_dir, const Profile& profile,
                                             std::uint8_t number);

// The marker file's bytes: the profile record, pretty.
std::string profile_marker_json(const Profile& profile);

// Creates the game folder with its subfolders and replaces its marker file atomically.
Status write_profile_marker(const std::filesystem::path& data_dir, const Profile& profile);

// The profiles recorded in the markers of the UUID-named real folders under <data>/instances,
// sorted by the bytes of their names (stably). A folder counts only when its marker (the current
// name first, the older one when the current one is missing or does not read) names the folder's
// own id; links, other names and folders without a valid marker are passed over silently. No
// instances folder gives an empty list; the only failure is an instances folder that cannot be
// listed.
Result<std::vector<Profile>> read_profile_marker(const std::filesystem::path& data_dir);

// A copy of the profile that the state selects; none when nothing is selected or the selected id
// is not listed.
std::optional<Profile> selected_profile(const State& state);

// A copy of the snapshot's profile with that id, searched in its list and then in its current
// Quick profile; else "Profil bulunamadı.".
Result<Profile> find_profile_by_id(const AppState& snapshot, const Uuid& id);

}  // namespace zenvar

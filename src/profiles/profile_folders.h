#pragma once

#include <filesystem>
#include <string>

#include "foundation/error.h"
#include "foundation/uuid.h"
#include "records/profile.h"

namespace zenvar {

// The fixed id of the client mod's own profile: "ZCLIENT", then 00 80, six zero bytes and 01.
inline constexpr Uuid ZCLIENT_PROFILE_ID{
    Uuid::Bytes{'Z', 'C', 'L', 'I', 'E', 'N', 'T', 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

inline constexpr const char* kProfileMarkerName = ".zenvarlauncher-profile.json";

// <data>/instances/<id>, or <data>/zclient/game for the client mod's profile. Creates nothing.
std::filesystem::path profile_game_dir(const std::filesystem::path& data_dir, const Profile& profile);

// Creates the game folder and its standard subfolders (mods, shaderpacks, schematics, saves,
// resourcepacks, screenshots, logs, config); existing content is never touched.
Result<std::filesystem::path> create_game_dir(const std::filesystem::path& data_dir, const Profile& profile);

// The marker file's bytes: the profile record, pretty.
std::string profile_marker_json(const Profile& profile);

// Creates the game folder with its subfolders and replaces its marker file atomically.
Status write_profile_marker(const std::filesystem::path& data_dir, const Profile& profile);

}  // namespace zenvar

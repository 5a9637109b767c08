#include "profiles/profile_folders.h"

#include <array>

#include "foundation/files.h"

namespace zenvar {
namespace {

constexpr std::array<const char*, 8> kStandardSubfolders{"mods",          "shaderpacks", "schematics", "saves",
                                                         "resourcepacks", "screenshots", "logs",       "config"};

}  // namespace

std::filesystem::path profile_game_dir(const std::filesystem::path& data_dir, const Profile& profile) {
  if (profile.id == ZCLIENT_PROFILE_ID) return data_dir / "zclient" / "game";
  return data_dir / "instances" / profile.id.to_string();
}

Result<std::filesystem::path> create_game_dir(const std::filesystem::path& data_dir, const Profile& profile) {
  const std::filesystem::path game_dir = profile_game_dir(data_dir, profile);
  if (auto created = create_folders(game_dir); !created) return std::unexpected(created.error());
  for (const char* subfolder : kStandardSubfolders) {
    if (auto created = create_folders(game_dir / subfolder); !created) return std::unexpected(created.error());
  }
  return game_dir;
}

std::string profile_marker_json(const Profile& profile) { return serialize_profile(profile, json::Form::Pretty); }

Status write_profile_marker(const std::filesystem::path& data_dir, const Profile& profile) {
  auto game_dir = create_game_dir(data_dir, profile);
  if (!game_dir) return std::unexpected(game_dir.error());
  return write_atomic(*game_dir / kProfileMarkerName, profile_marker_json(profile));
}

}  // namespace zenvar

#include "profiles/profile_folders.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::TempDir;
using testing::write_file;

Profile profile_with_id(const Uuid& id) {
  Profile profile;
  profile.id = id;
  profile.name = "Yaratıcı";
  profile.version = "1.20.1";
  return profile;
}

TEST(ProfileFolders, GameFolderOfTheClientModAndOfEveryOtherProfile) {
  EXPECT_EQ(ZCLIENT_PROFILE_ID.to_string(), "5a434c49-454e-5400-8000-000000000001");
  const std::filesystem::path data = "/data";
  EXPECT_EQ(profile_game_dir(data, profile_with_id(ZCLIENT_PROFILE_ID)), "/data/zclient/game");
  EXPECT_EQ(profile_game_dir(data, profile_with_id(*Uuid::parse("0F8FAD5BD9CB469FA16570867728950E"))),
            "/data/instances/0f8fad5b-d9cb-469f-a165-70867728950e");
}

TEST(ProfileFolders, MarkerIsWrittenWithEverySubfolderAndKeepsExistingContent) {
  TempDir dir;
  const Profile profile = profile_with_id(*Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e"));
  const auto game_dir = profile_game_dir(dir.path(), profile);
  write_file(game_dir / "saves" / "World" / "level.dat", "world");

  ASSERT_TRUE(write_profile_marker(dir.path(), profile));

  for (const char* subfolder :
       {"mods", "shaderpacks", "schematics", "saves", "resourcepacks", "screenshots", "logs", "config"}) {
    EXPECT_TRUE(std::filesystem::is_directory(game_dir / subfolder)) << subfolder;
  }
  EXPECT_EQ(read_file_text(game_dir / "saves" / "World" / "level.dat"), "world");
  const std::string marker = read_file_text(game_dir / ".zenvarlauncher-profile.json");
  EXPECT_EQ(marker, profile_marker_json(profile));
  EXPECT_NE(marker.find("\"icon\": null"), std::string::npos);
  EXPECT_NE(marker.find("\"loader_version\": null"), std::string::npos);
  EXPECT_EQ(parse_profile(marker).value(), profile);
}

TEST(ProfileFolders, AFileInPlaceOfTheGameFolderFailsWithTheSystemText) {
  TempDir dir;
  const Profile profile = profile_with_id(Uuid::random_v4());
  write_file(profile_game_dir(dir.path(), profile), "not a folder");
  auto written = write_profile_marker(dir.path(), profile);
  ASSERT_FALSE(written);
  EXPECT_FALSE(written.error().text().empty());
}

}  // namespace
}  // namespace zenvar

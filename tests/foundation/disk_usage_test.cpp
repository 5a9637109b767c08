/*
 * Checks how the bytes under a data folder are totalled, split into categories and attributed to
 * profiles. Each test builds a real tree in a temporary folder with files of known, mostly
 * distinct lengths, so a file counted in the wrong place shows up in the numbers. The helpers
 * build the expected lists in the order the measurement must return them, since whole vectors are
 * compared. Profiles are passed in by the caller with their game folders.
 */
#include "foundation/disk_usage.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// The order is part of the expected result: sizes are matched to these keys by index, so "mods" is
// entry 1 and "crash-reports" is entry 8.
const std::vector<std::string> kFolderKeys{"saves", "mods",   "resourcepacks", "shaderpacks", "screenshots",
                                           "logs",  "config", "schematics",    "crash-reports"};

std::vector<CategoryUsage> categories(std::uint64_t profiles, std::uint64_t assets, std::uint64_t libraries,
                                      std::uint64_t versions, std::uint64_t java, std::uint64_t backups,
                                      std::uint64_t other) {
  return {{"profiles", profiles}, {"assets", assets}, {"libraries", libraries}, {"versions", versions},
          {"java", java},         {"backups", backups}, {"other", other}};
}

// Needs one size for each key, nine in all, because the loop indexes the sizes by the key's
// position without checking their count.
std::vector<CategoryUsage> folders(std::vector<std::uint64_t> sizes) {
  std::vector<CategoryUsage> out;
  for (std::size_t i = 0; i < kFolderKeys.size(); ++i) out.push_back({kFolderKeys[i], sizes[i]});
  return out;
}

// Sets only the last byte and leaves the rest zero, so different arguments give different ids.
Uuid id(std::uint8_t last) {
  Uuid::Bytes bytes{};
  bytes[15] = last;
  return Uuid(bytes);
}

fs::path game_dir(const fs::path& data, const Uuid& profile) { return data / "instances" / profile.to_string(); }

TEST(MeasureStorage, AFreshDataFolderCountsEverythingAsOther) {
  TempDir data;
  write_file(data / "settings.json", "0123456789");
  write_file(data / "logs" / "launcher.log", "12345");
  const StorageUsage usage = measure_storage(data.path(), {});
  EXPECT_EQ(usage, (StorageUsage{15, categories(0, 0, 0, 0, 0, 0, 15), {}}));
}

// File lengths run from 1 to 10 bytes, which makes each sum traceable. The profile holds 3 + 2 + 1
// + 2 = 8, and "other" takes the 7 bytes of verified-files.json and the 10 under zclient, 17
// together.
TEST(MeasureStorage, SplitsTheDataFolderIntoCategoriesAndProfileFolders) {
  TempDir data;
  const Uuid profile = id(1);
  const fs::path game = game_dir(data.path(), profile);
  write_file(game / "mods" / "a.jar", "aaa");
  write_file(game / "saves" / "world" / "level.dat", "ll");
  write_file(game / "crash-reports" / "c.txt", "c");
  write_file(game / ".zenvarlauncher-profile.json", "{}");
  write_file(data / "minecraft" / "assets" / "objects" / "ab" / "x", "4444");
  write_file(data / "minecraft" / "libraries" / "l.jar", "55555");
  write_file(data / "minecraft" / "versions" / "1.21" / "1.21.jar", "666666");
  write_file(data / "minecraft" / "verified-files.json", "7777777");
  write_file(data / "runtimes" / "21" / "java", "88888888");
  write_file(data / "backups" / "b.zip", "999999999");
  write_file(data / "zclient" / "game" / "mods" / "z.jar", "0123456789");

  const ProfileLocation location{profile, "Hayatta Kalma", game};
  const StorageUsage usage = measure_storage(data.path(), std::span(&location, 1));
  EXPECT_EQ(usage.total, 8u + 4 + 5 + 6 + 7 + 8 + 9 + 10);
  EXPECT_EQ(usage.categories, categories(8, 4, 5, 6, 8, 9, 17));
  ASSERT_EQ(usage.profiles.size(), 1u);
  // The folders add up to 6 of the profile's 8 bytes; the 2 of the JSON file in the game folder's
  // root belong to none of them.
  EXPECT_EQ(usage.profiles[0], (ProfileUsage{profile, "Hayatta Kalma", 8, folders({2, 3, 0, 0, 0, 0, 0, 0, 1}), 0}));
}

TEST(MeasureStorage, LinksAndSpecialFilesCountNothingAndAreNotEntered) {
  TempDir data;
  TempDir elsewhere;
  // These 4096 and 1000 bytes lie outside the data folder and are reachable from it only through
  // links, so following one would push the total far beyond 2.
  write_file(elsewhere / "big" / "blob", std::string(4096, 'x'));
  write_file(elsewhere / "file.jar", std::string(1000, 'x'));
  const Uuid profile = id(1);
  const fs::path mods = game_dir(data.path(), profile) / "mods";
  write_file(mods / "real.jar", "12");
  fs::create_directory_symlink(elsewhere / "big", mods / "linked-folder");
  fs::create_symlink(elsewhere / "file.jar", mods / "linked.jar");
  fs::create_symlink(elsewhere / "absent", mods / "dangling");
  // A pipe without a writer blocks whoever opens it for reading in the usual way, so measuring
  // must get by without reading its content.
  ASSERT_EQ(::mkfifo((mods / "pipe").c_str(), 0600), 0);

  const ProfileLocation location{profile, "P", game_dir(data.path(), profile)};
  const StorageUsage usage = measure_storage(data.path(), std::span(&location, 1));
  EXPECT_EQ(usage.total, 2u);
  EXPECT_EQ(usage.profiles[0].bytes, 2u);
  EXPECT_EQ(usage.profiles[0].folders[1], (CategoryUsage{"mods", 2}));
  // The folder itself given as a link is not entered either.
  EXPECT_EQ(folder_size(mods / "linked-folder"), 0u);
  // A path that is a regular file gives its own size, and one that does not exist gives 0 rather
  // than an error.
  EXPECT_EQ(folder_size(mods / "real.jar"), 2u);
  EXPECT_EQ(folder_size(data / "absent"), 0u);
}

TEST(MeasureStorage, OrdersProfilesBySizeKeepingListOrderAmongEqualSizes) {
  TempDir data;
  std::vector<ProfileLocation> profiles;
  // Two pairs of equal sizes show both rules at once: the 7s come before the 5s, and within each
  // pair the earlier profile stays first, giving P2, P4, P1, P3. The category still sums all four
  // to 24.
  const std::uint64_t sizes[] = {5, 7, 5, 7};
  for (std::uint8_t i = 0; i < 4; ++i) {
    const Uuid profile = id(i + 1);
    write_file(game_dir(data.path(), profile) / "logs" / "latest.log", std::string(sizes[i], 'x'));
    profiles.push_back({profile, "P" + std::to_string(i + 1), game_dir(data.path(), profile)});
  }
  const StorageUsage usage = measure_storage(data.path(), profiles);
  std::vector<std::string> order;
  for (const ProfileUsage& entry : usage.profiles) order.push_back(entry.name + "=" + std::to_string(entry.bytes));
  EXPECT_EQ(order, (std::vector<std::string>{"P2=7", "P4=7", "P1=5", "P3=5"}));
  EXPECT_EQ(usage.categories[0], (CategoryUsage{"profiles", 24}));
}

TEST(MeasureStorage, AProfileWithoutGameFolderStillHasItsEntry) {
  TempDir data;
  // The game folder is never created, yet the profile must be listed with its id, its name and a
  // zero for every folder key.
  const ProfileLocation location{id(9), "Silinmiş", game_dir(data.path(), id(9))};
  const StorageUsage usage = measure_storage(data.path(), std::span(&location, 1));
  ASSERT_EQ(usage.profiles.size(), 1u);
  EXPECT_EQ(usage.profiles[0], (ProfileUsage{id(9), "Silinmiş", 0, folders({0, 0, 0, 0, 0, 0, 0, 0, 0}), 0}));
}

}  // namespace
}  // namespace zenvar

/*
 * Checks where a profile's files live and how profiles are found again from the marker files on
 * disk. write_profile_marker creates the game folder and puts the profile's record into it;
 * read_profile_marker goes through the instances folder and gives the profiles whose marker id
 * fits the folder's name, sorted by name. The MarkerScan fixture can build such folders by hand,
 * so that folder name, id and marker file can disagree. The last tests look profiles up in a state
 * held in memory.
 */
#include "profiles/profile_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::TempDir;
using testing::write_file;

// Leaves the loader version and icon unset, which the marker test relies on to see both written as
// null.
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
  // The id is given without hyphens in upper case, but the folder takes the lower-case form with
  // hyphens, so one id leads to one folder however it was written.
  EXPECT_EQ(profile_game_dir(data, profile_with_id(*Uuid::parse("0F8FAD5BD9CB469FA16570867728950E"))),
            "/data/instances/0f8fad5b-d9cb-469f-a165-70867728950e");
}

TEST(ProfileFolders, MarkerIsWrittenWithEverySubfolderAndKeepsExistingContent) {
  TempDir dir;
  const Profile profile = profile_with_id(*Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e"));
  const auto game_dir = profile_game_dir(dir.path(), profile);
  write_file(game_dir / "saves" / "World" / "level.dat", "world");

  // Unlike create_profile_files, this call accepts a game folder that already has files in it; the
  // world checked below must survive.
  ASSERT_TRUE(write_profile_marker(dir.path(), profile));

  for (const char* subfolder :
       {"mods", "shaderpacks", "schematics", "saves", "resourcepacks", "screenshots", "logs", "config"}) {
    EXPECT_TRUE(std::filesystem::is_directory(game_dir / subfolder)) << subfolder;
  }
  EXPECT_EQ(read_file_text(game_dir / "saves" / "World" / "level.dat"), "world");
  // The file name is spelled out instead of taken from kProfileMarkerName, so a change of the
  // constant makes this test fail.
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

TEST(ProfileFolders, SubfolderByNumberMakesSureOfTheWholeGameFolder) {
  struct Case {
    std::uint8_t number;
    const char* folder;  // empty: the game folder itself
  };
  // Numbers from 1 up follow the subfolder order of the marker test, with mods at 1, saves at 4
  // and config at 8; 0 stands for the game folder, and the 9 used below lies past the end.
  const Case cases[] = {{0, ""}, {1, "mods"}, {4, "saves"}, {8, "config"}};
  for (const Case& c : cases) {
    TempDir dir;
    const Profile profile = profile_with_id(Uuid::random_v4());
    const auto game_dir = profile_game_dir(dir.path(), profile);
    auto folder = profile_subdir(dir.path(), profile, c.number);
    ASSERT_TRUE(folder) << folder.error().text();
    // Joining an empty name would add a trailing slash, and paths compare unequal with and without
    // it, so 0 is handled apart.
    EXPECT_EQ(*folder, std::string(c.folder).empty() ? game_dir : game_dir / c.folder);
    for (const char* subfolder : {"mods", "config"}) EXPECT_TRUE(std::filesystem::is_directory(game_dir / subfolder));
  }
  TempDir dir;
  auto beyond = profile_subdir(dir.path(), profile_with_id(Uuid::random_v4()), 9);
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().text(), "Profil klasörü geçersiz.");
}

class MarkerScan : public ::testing::Test {
 protected:
  std::filesystem::path instances() const { return dir_ / "instances"; }

  // A profile named `name` whose marker (under `marker_name`) lies in the folder `folder_name`.
  Profile put_marker(const std::string& folder_name, const std::string& name, const Uuid& id,
                     const char* marker_name = kProfileMarkerName) {
    // The id goes only into the marker, not into the folder name, so callers can make the two
    // disagree.
    Profile profile = profile_with_id(id);
    profile.name = name;
    write_file(instances() / folder_name / marker_name, profile_marker_json(profile));
    return profile;
  }

  // The plain case: the folder is named after the id in its marker, so the scan should list it.
  Profile put_profile(const std::string& name) {
    const Uuid id = Uuid::random_v4();
    return put_marker(id.to_string(), name, id);
  }

  std::vector<std::string> scanned_names() const {
    auto profiles = read_profile_marker(dir_.path());
    EXPECT_TRUE(profiles) << profiles.error().text();
    std::vector<std::string> names;
    // After a failed scan the list is empty, but the check above has already failed the test, so
    // an error cannot pass for an empty folder.
    for (const Profile& profile : profiles.value_or(std::vector<Profile>{})) names.push_back(profile.name);
    return names;
  }

  TempDir dir_;
};

TEST_F(MarkerScan, NoInstancesFolderOrAFileInItsPlaceGivesNothing) {
  EXPECT_TRUE(scanned_names().empty());
  // A file in the place of instances counts as no profiles, whereas a folder that cannot be listed
  // is an error, as the last MarkerScan test shows.
  write_file(instances(), "not a folder");
  EXPECT_TRUE(scanned_names().empty());
}

TEST_F(MarkerScan, FindsMarkersWrittenForProfilesAndReadsThemWhole) {
  Profile profile = profile_with_id(Uuid::random_v4());
  profile.loader = Loader::Fabric;
  profile.loader_version = "0.16.10";
  profile.appearance.icon = "builtin:profile-icon";
  ASSERT_TRUE(write_profile_marker(dir_.path(), profile));
  auto profiles = read_profile_marker(dir_.path());
  ASSERT_TRUE(profiles) << profiles.error().text();
  EXPECT_EQ(*profiles, std::vector<Profile>{profile});
}

TEST_F(MarkerScan, CurrentMarkerDecidesAndTheOlderOneStandsInOnlyWhenItDoesNotRead) {
  // Both markers: the current one is used.
  const Uuid both = Uuid::random_v4();
  put_marker(both.to_string(), "Güncel", both);
  put_marker(both.to_string(), "Eski", both, ".zlauncher-profile.json");
  // Damaged current marker: the older one is used.
  const Uuid damaged = Uuid::random_v4();
  write_file(instances() / damaged.to_string() / kProfileMarkerName, "{\"id\":");
  put_marker(damaged.to_string(), "Yedekten", damaged, ".zlauncher-profile.json");
  // Only the older marker.
  const Uuid older_only = Uuid::random_v4();
  put_marker(older_only.to_string(), "Yalnız eski", older_only, ".zlauncher-profile.json");
  // The current marker parses but names another id: the folder is dropped though the older
  // marker would match.
  const Uuid mismatched = Uuid::random_v4();
  put_marker(mismatched.to_string(), "Başka kimlik", Uuid::random_v4());
  put_marker(mismatched.to_string(), "Eşleşen eski", mismatched, ".zlauncher-profile.json");
  // No marker at all.
  std::filesystem::create_directories(instances() / Uuid::random_v4().to_string() / "saves");

  // Sorted by name, since the random ids give the folders no fixed order. The mismatched folder
  // adds neither of its two names.
  EXPECT_EQ(scanned_names(), (std::vector<std::string>{"Güncel", "Yalnız eski", "Yedekten"}));
}

// The scan has to parse each folder name and compare ids, not text, as these names are not in the
// form that to_string gives.
TEST_F(MarkerScan, FolderNameMayBeAnyUuidFormInEitherCase) {
  const Uuid upper = Uuid::random_v4();
  std::string upper_name = upper.to_string();
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF; digits and hyphens stay as they are.
  for (char& c : upper_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  put_marker(upper_name, "Büyük harf", upper);
  const Uuid braced = Uuid::random_v4();
  put_marker("{" + braced.to_string() + "}", "Süslü", braced);
  const Uuid simple = Uuid::random_v4();
  put_marker(simple.to_simple(), "Düz", simple);
  const Uuid urn = Uuid::random_v4();
  put_marker("urn:uuid:" + urn.to_string(), "Urn", urn);

  EXPECT_EQ(scanned_names(), (std::vector<std::string>{"Büyük harf", "Düz", "Süslü", "Urn"}));
}

TEST_F(MarkerScan, SkipsOtherNamesFilesAndLinks) {
  put_profile("Gerçek");
  // A folder whose name is no UUID, though its marker is valid.
  const Uuid named = Uuid::random_v4();
  put_marker("yedek-" + named.to_string(), "Adı UUID değil", named);
  // copy_profile_files builds its copies under names with this prefix, so a copy cut short must
  // not show up as a profile.
  put_marker(".copy-" + named.to_string(), "Geçici kopya", named);
  // A link named like a UUID, to a real profile folder elsewhere.
  const Uuid linked = Uuid::random_v4();
  // The marker's id matches the link's name, so the link alone is the reason for passing it over.
  Profile outside = profile_with_id(linked);
  outside.name = "Bağlantı";
  write_file(dir_ / "elsewhere" / kProfileMarkerName, profile_marker_json(outside));
  std::filesystem::create_directory_symlink(dir_ / "elsewhere", instances() / linked.to_string());
  // A file named like a UUID.
  write_file(instances() / Uuid::random_v4().to_string(), "{}");

  EXPECT_EQ(scanned_names(), std::vector<std::string>{"Gerçek"});
}

TEST_F(MarkerScan, AMarkerThatIsNoRegularFileDoesNotRead) {
  // A linked current marker is passed over for the older one; a linked marker alone, or a FIFO
  // in the marker's place (which must not block the scan), drops the folder.
  const Uuid linked_current = Uuid::random_v4();
  Profile elsewhere = profile_with_id(linked_current);
  elsewhere.name = "Bağlantılı işaret";
  // This marker carries the right id for the first folder. If the scan followed the link, its name
  // would be listed instead of the older marker's.
  write_file(dir_ / "outside.json", profile_marker_json(elsewhere));
  std::filesystem::create_directories(instances() / linked_current.to_string());
  std::filesystem::create_symlink(dir_ / "outside.json", instances() / linked_current.to_string() / kProfileMarkerName);
  put_marker(linked_current.to_string(), "Eski işaret", linked_current, ".zlauncher-profile.json");

  const Uuid linked_only = Uuid::random_v4();
  std::filesystem::create_directories(instances() / linked_only.to_string());
  std::filesystem::create_symlink(dir_ / "outside.json", instances() / linked_only.to_string() / kProfileMarkerName);

  const Uuid fifo = Uuid::random_v4();
  std::filesystem::create_directories(instances() / fifo.to_string());
  ASSERT_EQ(::mkfifo((instances() / fifo.to_string() / kProfileMarkerName).c_str(), 0600), 0);

  EXPECT_EQ(scanned_names(), std::vector<std::string>{"Eski işaret"});
}

TEST_F(MarkerScan, SortsByTheBytesOfTheNames) {
  for (const char* name : {"b", "ş", "ab", "a", "Zeta", "B"}) put_profile(name);
  // Upper case sorts before lower case (B is 0x42, a is 0x61), and ş comes last because its first
  // UTF-8 byte, 0xC5, is above every ASCII letter.
  EXPECT_EQ(scanned_names(), (std::vector<std::string>{"B", "Zeta", "a", "ab", "b", "ş"}));
}

TEST_F(MarkerScan, AnInstancesFolderThatCannotBeListedFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser lists any folder";
  std::filesystem::create_directories(instances());
  std::filesystem::permissions(instances(), std::filesystem::perms::none);
  auto profiles = read_profile_marker(dir_.path());
  // Access is given back before the assertions, because a failed ASSERT returns at once and would
  // leave the folder locked.
  std::filesystem::permissions(instances(), std::filesystem::perms::owner_all);
  ASSERT_FALSE(profiles);
  EXPECT_FALSE(profiles.error().text().empty());
}

TEST(ProfileLookup, SelectedProfileIsACopyOfTheListedOneOrNothing) {
  State state;
  EXPECT_FALSE(selected_profile(state));
  state.selected_profile = Uuid::random_v4();
  EXPECT_FALSE(selected_profile(state));  // no profiles at all
  const Profile first = profile_with_id(Uuid::random_v4());
  Profile second = profile_with_id(Uuid::random_v4());
  // It is the second profile that gets selected below, so a lookup that simply took the first
  // entry would fail.
  second.name = "İkinci";
  state.profiles = {first, second};
  EXPECT_FALSE(selected_profile(state));  // the selection names no listed profile
  state.selected_profile = second.id;
  EXPECT_EQ(selected_profile(state), second);
  // With no selection the result is empty even though profiles are listed; there is no falling
  // back to the first.
  state.selected_profile.reset();
  EXPECT_FALSE(selected_profile(state));
}

TEST(ProfileLookup, ByIdLooksInTheListThenAtTheQuickProfile) {
  AppState snapshot;
  Profile listed = profile_with_id(Uuid::random_v4());
  Profile quick = profile_with_id(Uuid::random_v4());
  quick.kind = ProfileKind::Quick;
  quick.name = "Hızlı";
  snapshot.profiles = {listed};
  snapshot.quick_profile = quick;

  EXPECT_EQ(find_profile_by_id(snapshot, listed.id).value(), listed);
  EXPECT_EQ(find_profile_by_id(snapshot, quick.id).value(), quick);
  auto missing = find_profile_by_id(snapshot, Uuid::random_v4());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "Profil bulunamadı.");
  // The same id was found a moment ago, so this shows that it came from quick_profile and not from
  // the list.
  snapshot.quick_profile.reset();
  EXPECT_FALSE(find_profile_by_id(snapshot, quick.id));
}

}  // namespace
}  // namespace zenvar

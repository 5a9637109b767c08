/*
 * Checks how profiles that exist on disk but not in the settings list are brought back. Each test
 * writes marker files below a temporary folder, calls recover_unlisted_profiles with a State and
 * looks at the result: a status text for the user and, only when something was added and saved, a
 * new State. The State passed in stays as it was, so the caller has to take over the returned one.
 * Several tests also read the settings file, its backup or a marker to see what the save wrote.
 */
#include "profiles/profile_recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "profiles/profile_folders.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::TempDir;
using testing::write_file;

// Follows the number of profiles added, as in "3 profil ...".
constexpr const char* kRecoveredSuffix =
    " profil disk kayıtlarından geri getirildi. Oyun ayarları ve dünyalar korundu.";
constexpr const char* kNothingMissing = "Diskte listede olmayan bir profil bulunamadı.";

// Each call draws a new random id, so two calls never describe the same profile. Tests that need
// two records with one id copy the Profile instead.
Profile profile_named(const std::string& name) {
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.name = name;
  profile.version = "1.20.4";
  return profile;
}

std::vector<std::string> names_of(const State& state) {
  std::vector<std::string> names;
  for (const Profile& profile : state.profiles) names.push_back(profile.name);
  return names;
}

TEST(ProfileRecovery, AddsEveryUnlistedProfileInNameOrderAndSelectsTheFirst) {
  TempDir dir;
  for (const char* name : {"Çiftlik", "Bina", "Macera"})
    ASSERT_TRUE(write_profile_marker(dir.path(), profile_named(name)));
  State state;
  state.memory_mb = 8192;

  const ProfileRecovery recovery = recover_unlisted_profiles(dir.path(), state);
  EXPECT_EQ(recovery.status, std::string("3") + kRecoveredSuffix);
  ASSERT_TRUE(recovery.state);
  // Names are ordered by their bytes, not by the Turkish alphabet: "Ç" begins with 0xC3 in UTF-8
  // and so comes after "M".
  EXPECT_EQ(names_of(*recovery.state), (std::vector<std::string>{"Bina", "Macera", "Çiftlik"}));
  // The State passed in had no selection, so the first profile in the new order is selected.
  EXPECT_EQ(recovery.state->selected_profile, recovery.state->profiles.front().id);
  EXPECT_EQ(recovery.state->memory_mb, 8192u);
  EXPECT_EQ(parse_state(read_file_text(dir / "settings.json")).value(), *recovery.state);
  EXPECT_EQ(parse_state(read_file_text(dir / "settings.json.bak")).value(), *recovery.state);

  // Once recovered, nothing is missing any more.
  const ProfileRecovery again = recover_unlisted_profiles(dir.path(), *recovery.state);
  EXPECT_EQ(again.status, kNothingMissing);
  EXPECT_FALSE(again.state);
}

TEST(ProfileRecovery, ListedProfilesKeepTheirPlaceAndContentWhateverTheirMarkersSay) {
  TempDir dir;
  Profile listed = profile_named("Listede");
  // The copy shares the id and differs in name and version, so its marker counts as listed and
  // must not replace the entry.
  Profile on_disk = listed;
  on_disk.name = "Diskte başka ad";
  on_disk.version = "1.8.9";
  ASSERT_TRUE(write_profile_marker(dir.path(), on_disk));
  const Profile missing = profile_named("Alfa");
  ASSERT_TRUE(write_profile_marker(dir.path(), missing));
  State state;
  state.profiles = {listed};
  const Uuid absent_selection = Uuid::random_v4();
  state.selected_profile = absent_selection;

  const ProfileRecovery recovery = recover_unlisted_profiles(dir.path(), state);
  ASSERT_TRUE(recovery.state) << recovery.status;
  EXPECT_EQ(recovery.status, std::string("1") + kRecoveredSuffix);
  // "Alfa" would sort before "Listede" but is put behind it: only the added profiles are ordered
  // among themselves.
  EXPECT_EQ(recovery.state->profiles, (std::vector<Profile>{listed, missing}));
  // A selection already made stays, even one that names no profile.
  EXPECT_EQ(recovery.state->selected_profile, absent_selection);
  // The save rewrote the listed profile's marker from the list.
  EXPECT_EQ(read_file_text(profile_game_dir(dir.path(), listed) / kProfileMarkerName), profile_marker_json(listed));
}

TEST(ProfileRecovery, NothingMissingWritesNothing) {
  TempDir dir;
  const Profile listed = profile_named("Listede");
  ASSERT_TRUE(write_profile_marker(dir.path(), listed));
  State state;
  state.profiles = {listed};
  const ProfileRecovery recovery = recover_unlisted_profiles(dir.path(), state);
  EXPECT_EQ(recovery.status, kNothingMissing);
  EXPECT_FALSE(recovery.state);
  // With nothing to add the save is left out altogether, so a settings file is not even created.
  EXPECT_FALSE(std::filesystem::exists(dir / "settings.json"));

  TempDir empty;
  // A data folder without an "instances" folder counts as having no profiles and is not reported
  // as a failed scan.
  EXPECT_EQ(recover_unlisted_profiles(empty.path(), State{}).status, kNothingMissing);
}

TEST(ProfileRecovery, OneIdInTwoFolderFormsIsAddedOnce) {
  TempDir dir;
  Profile first = profile_named("A ilk");
  Profile second = first;
  second.name = "B ikinci";
  write_file(dir / "instances" / first.id.to_string() / kProfileMarkerName, profile_marker_json(second));
  // The same id is a valid folder name with and without braces, so both markers are found. The one
  // kept is "A ilk", first by name, although its folder name sorts after the plain one, since "{"
  // comes after the hexadecimal digits.
  write_file(dir / "instances" / ("{" + first.id.to_string() + "}") / kProfileMarkerName, profile_marker_json(first));

  const ProfileRecovery recovery = recover_unlisted_profiles(dir.path(), State{});
  ASSERT_TRUE(recovery.state) << recovery.status;
  EXPECT_EQ(recovery.status, std::string("1") + kRecoveredSuffix);
  EXPECT_EQ(recovery.state->profiles, std::vector<Profile>{first});
}

TEST(ProfileRecovery, TheClientModProfileIsNeverAdded) {
  TempDir dir;
  Profile client_mod = profile_named("İstemci");
  client_mod.id = ZCLIENT_PROFILE_ID;
  // The marker is really on disk, so the profile is left out because of its id and not because it
  // was not found.
  ASSERT_TRUE(write_profile_marker(dir.path(), client_mod));
  EXPECT_EQ(recover_unlisted_profiles(dir.path(), State{}).status, kNothingMissing);
}

TEST(ProfileRecovery, AFailedSaveKeepsNothingAndASecondAttemptStartsAfresh) {
  TempDir dir;
  const Profile missing = profile_named("Kayıp");
  ASSERT_TRUE(write_profile_marker(dir.path(), missing));
  // A folder in the backup's place makes the save fail while the scan before it still succeeds.
  std::filesystem::create_directories(dir / "settings.json.bak");
  const State state;

  const ProfileRecovery failed = recover_unlisted_profiles(dir.path(), state);
  EXPECT_TRUE(failed.status.starts_with("Profiller kaydedilemedi: ")) << failed.status;
  // The status must carry a reason after the fixed opening, not the opening alone.
  EXPECT_GT(failed.status.size(), std::string("Profiller kaydedilemedi: ").size());
  EXPECT_FALSE(failed.state);

  // Takes the obstacle away. The second call gets the same unchanged State and must find the
  // marker again, so the failed attempt may not have recorded the profile as recovered.
  std::filesystem::remove(dir / "settings.json.bak");
  const ProfileRecovery retried = recover_unlisted_profiles(dir.path(), state);
  ASSERT_TRUE(retried.state) << retried.status;
  EXPECT_EQ(retried.status, std::string("1") + kRecoveredSuffix);
  EXPECT_EQ(retried.state->profiles, std::vector<Profile>{missing});
}

TEST(ProfileRecovery, AScanThatFailsIsReported) {
  // Permission bits do not stop the superuser, so the scan would succeed and the test would fail
  // for no reason.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser lists any folder";
  TempDir dir;
  std::filesystem::create_directories(dir / "instances");
  std::filesystem::permissions(dir / "instances", std::filesystem::perms::none);
  const ProfileRecovery recovery = recover_unlisted_profiles(dir.path(), State{});
  // Access is given back before the checks, so the folder can be listed and removed again whatever
  // they report.
  std::filesystem::permissions(dir / "instances", std::filesystem::perms::owner_all);
  EXPECT_TRUE(recovery.status.starts_with("Profil kurtarma başarısız: ")) << recovery.status;
  EXPECT_FALSE(recovery.state);
}

}  // namespace
}  // namespace zenvar

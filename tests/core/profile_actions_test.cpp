/*
 * Sends profile actions to the core through a shared fixture and checks the records, the
 * selection, the status text and the jobs that were asked for. Jobs are recorded by the fixture's
 * neighbours, so a test looks at what was requested and not at its outcome. Much of the behaviour
 * hangs on state that one action leaves for the next, such as a typed name, a version chosen for a
 * new profile or a restore confirmation, so the order of the calls is part of each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/action_fixture.h"
#include "foundation/text.h"
#include "profiles/profile_folders.h"

namespace zenvar::action_test {
namespace {

using ProfileActionsTest = CoreActionTest;

// Joins the piece to itself the given number of times; zero gives an empty text. Forty times "ç"
// is 40 characters but 80 bytes in UTF-8, which is what tells the two ways of counting apart.
std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST_F(ProfileActionsTest, ProfileNamesCountCharactersNotBytes) {
  // Without a version the creation would stop with a different message, and the name would not be
  // what is tested.
  app.selected_version = version("1.21.4");
  struct Case {
    std::string typed;
    bool accepted;
  };
  // The limit is 40 after trimming: the second name has 42 characters as typed and is stored with
  // 40. Three spaces trim down to nothing and are refused like a name that is too long.
  const Case cases[] = {
      {repeated("ç", 40), true},
      {" " + repeated("ş", 40) + "\t", true},
      {repeated("ç", 41), false},
      {"   ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Accepted profiles stay in the records from case to case, so each case compares with the
    // count just before it.
    const std::size_t before = app.records.profiles.size();
    act(action::SetProfileName{c.typed});
    act(action::CreateProfile{});
    if (c.accepted) {
      ASSERT_EQ(app.records.profiles.size(), before + 1);
      EXPECT_EQ(count_scalar_values(app.records.profiles.back().name), 40u);
      // Success empties the name field for the next profile.
      EXPECT_EQ(app.profile_name, "");
      EXPECT_EQ(app.status, "Oyun profili oluşturuldu. Dünyalar bu profile özel klasörde tutulacak.");
    } else {
      EXPECT_EQ(app.records.profiles.size(), before);
      EXPECT_EQ(app.status, "Profil adı 1–40 karakter olmalı.");
    }
  }
}

TEST_F(ProfileActionsTest, CreateProfileUsesTheNewProfileVersionOnce) {
  app.selected_version = version("1.21.4");
  // This choice wins over the selected 1.21.4, but for one creation alone. It is cleared
  // afterwards, so the second profile falls back to the version selected at that time.
  act(action::SetNewProfileVersion{version("1.20.1")});
  act(action::SetProfileName{"Eski sürüm"});
  act(action::CreateProfile{});
  ASSERT_EQ(app.records.profiles.size(), 1u);
  // Refers into the vector, so it must not be used once the second creation has added an element
  // and may have moved the others.
  const Profile& created = app.records.profiles.back();
  EXPECT_EQ(created.version, "1.20.1");
  EXPECT_EQ(created.kind, ProfileKind::Custom);
  EXPECT_EQ(created.loader, Loader::Vanilla);
  EXPECT_EQ(app.records.selected_profile, created.id);
  EXPECT_EQ(app.selected_version, version("1.20.1"));
  EXPECT_EQ(app.profile_version, std::nullopt);

  app.selected_version = version("1.19.4");
  act(action::SetProfileName{"İkinci"});
  act(action::CreateProfile{});
  ASSERT_EQ(app.records.profiles.size(), 2u);
  EXPECT_EQ(app.records.profiles.back().version, "1.19.4");
}

TEST_F(ProfileActionsTest, CreateProfileWithoutAnyVersion) {
  act(action::SetNewProfileVersion{version("1.20.1")});
  // Takes the choice away again directly in the state. No version is selected either, so neither
  // source has one, while the name is valid.
  app.profile_version.reset();
  act(action::SetProfileName{"Profil"});
  act(action::CreateProfile{});
  EXPECT_EQ(app.status, "Önce bir sürüm seçin.");
  EXPECT_TRUE(app.records.profiles.empty());
}

// A remaining profile decides the version even when it isn't first in the list: with "Kalan" kept,
// the result is 1.20.1 and not 1.21.4. With no profile left, the first listed version is taken,
// and an empty list leaves nothing selected.
TEST_F(ProfileActionsTest, RemoveProfileSelectsTheNextProfilesVersionOrTheFirstListed) {
  struct Case {
    const char* name;
    std::vector<std::string> listed;
    bool keep_other;
    std::optional<std::string> selected_version;
  };
  const Case cases[] = {
      {"another profile remains", {"1.21.4", "1.20.1"}, true, "1.20.1"},
      {"the last profile", {"1.21.4", "1.20.1"}, false, "1.21.4"},
      {"the last profile, no list", {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the profiles of the previous case, which would otherwise raise the counts.
    app.records = State{};
    list_versions(c.listed);
    if (c.keep_other) listed_profile("Kalan", "1.20.1", false);
    listed_profile("Silinen", "1.21.4");
    // Set so that the removal has a confirmation to withdraw; it was given for a profile that is
    // now gone.
    app.restore_confirmed = true;
    act(action::RemoveProfile{});
    EXPECT_EQ(app.records.profiles.size(), c.keep_other ? 1u : 0u);
    EXPECT_EQ(app.records.selected_profile.has_value(), c.keep_other);
    EXPECT_EQ(app.selected_version ? std::optional(app.selected_version->id) : std::nullopt, c.selected_version);
    EXPECT_FALSE(app.restore_confirmed);
    EXPECT_EQ(app.status, "Profil listeden kaldırıldı. Dünyalar ve oyun dosyaları silinmedi.");
  }
}

// Choosing the version the profile already has makes no backup, but it still drops the Java
// status, which has to be found out again. A real change backs up the profile's settings once and
// then updates both the profile and the selection.
TEST_F(ProfileActionsTest, SelectVersionBacksUpSettingsOnlyWhenTheVersionChanges) {
  const Profile profile = listed_profile("Ana", "1.21.4");
  app.java_status = JavaStatus{JavaReady{.major = 21, .path = "/usr/bin/java"}};
  act(action::SelectVersion{version("1.21.4")});
  EXPECT_TRUE(neighbours.backed_up_profiles.empty());
  EXPECT_EQ(app.selected_version, version("1.21.4"));
  EXPECT_EQ(app.java_status, std::nullopt);

  act(action::SelectVersion{version("1.20.1")});
  EXPECT_EQ(neighbours.backed_up_profiles, std::vector<Uuid>{profile.id});
  EXPECT_EQ(app.records.profiles.front().version, "1.20.1");
  EXPECT_EQ(app.selected_version, version("1.20.1"));
}

// The backup comes before the change, so its failure leaves profile, selection and revision as
// they were.
TEST_F(ProfileActionsTest, SelectVersionRefusedByAFailedBackupChangesNothing) {
  listed_profile("Ana", "1.21.4");
  app.selected_version = version("1.21.4");
  neighbours.backup_failure = "Yedek yazılamadı";
  act(action::SelectVersion{version("1.20.1")});
  EXPECT_EQ(app.status, "Sürüm değiştirilmedi; önce ayar yedeği sorunu çözülmeli: Yedek yazılamadı: disk dolu");
  EXPECT_EQ(app.records.profiles.front().version, "1.21.4");
  EXPECT_EQ(app.selected_version, version("1.21.4"));
  EXPECT_EQ(app.revision, 0u);
}

TEST_F(ProfileActionsTest, SelectProfileTakesItsVersionFromTheList) {
  list_versions({"1.21.4", "1.20.1"});
  const Profile listed = listed_profile("Listelenen", "1.20.1", false);
  const Profile unlisted = listed_profile("Eski", "1.8.9", false);
  act(action::SelectProfile{listed});
  EXPECT_EQ(app.records.selected_profile, listed.id);
  EXPECT_EQ(app.selected_version, version("1.20.1"));
  // Version 1.8.9 isn't in the list. The selection becomes empty instead of keeping 1.20.1 from
  // the profile selected before.
  act(action::SelectProfile{unlisted});
  EXPECT_EQ(app.records.selected_profile, unlisted.id);
  EXPECT_EQ(app.selected_version, std::nullopt);
}

TEST_F(ProfileActionsTest, RestoreNeedsAConfirmationThatSelectingAProfileWithdraws) {
  const Profile profile = listed_profile("Ana", "1.21.4");
  act(action::RestoreProfile{});
  EXPECT_TRUE(neighbours.jobs.empty());
  EXPECT_FALSE(app.busy);

  act(action::ConfirmRestore{});
  // Selecting a profile withdraws the confirmation even when it is the one already selected.
  act(action::SelectProfile{profile});
  act(action::RestoreProfile{});
  EXPECT_TRUE(neighbours.jobs.empty());

  act(action::ConfirmRestore{});
  act(action::RestoreProfile{});
  const auto* restore = last_job<job::SettingsBackup>();
  ASSERT_NE(restore, nullptr);
  EXPECT_TRUE(restore->restore);
  EXPECT_EQ(restore->profile, profile);
  EXPECT_TRUE(app.busy);
  // Starting the restore uses up the confirmation, so another restore needs a new one.
  EXPECT_FALSE(app.restore_confirmed);
}

TEST_F(ProfileActionsTest, BackupNeedsASelectedProfile) {
  act(action::BackupProfile{});
  EXPECT_EQ(app.status, "Bir oyun profili seçin.");
  EXPECT_TRUE(neighbours.jobs.empty());

  listed_profile("Ana", "1.21.4");
  // Backup and restore share one job type, told apart by its restore flag. A backup needs no
  // confirmation.
  act(action::BackupProfile{});
  const auto* backup = last_job<job::SettingsBackup>();
  ASSERT_NE(backup, nullptr);
  EXPECT_FALSE(backup->restore);
}

TEST_F(ProfileActionsTest, RecoveringProfilesEndsALoadFailureAndFetchesTheVersionList) {
  const Profile lost{.id = Uuid::random_v4(), .name = "Kayıp", .version = "1.20.1"};
  // Puts the profile on disk but not in the records, which is the state recovery looks for.
  ASSERT_TRUE(write_profile_marker(app.data_dir, lost));
  app.load_failed = true;
  act(action::RecoverProfiles{});
  EXPECT_EQ(app.status, "1 profil disk kayıtlarından geri getirildi. Oyun ayarları ve dünyalar korundu.");
  EXPECT_EQ(app.records.profiles, std::vector<Profile>{lost});
  EXPECT_FALSE(app.load_failed);
  EXPECT_NE(last_job<job::VersionList>(), nullptr);
  EXPECT_TRUE(app.busy);

  // The recorded job left the core busy, so the flag is cleared by hand before the next action.
  app.busy = false;
  act(action::RecoverProfiles{});
  EXPECT_EQ(app.status, "Diskte listede olmayan bir profil bulunamadı.");
  // The profile is listed by now, so the second recovery finds nothing and asks for no further
  // version list.
  EXPECT_EQ(neighbours.jobs.size(), 1u);
}

}  // namespace
}  // namespace zenvar::action_test

/*
 * Sends profile commands through handle_command to the fixture's app and checks the reply or its
 * error text, the records held in app and the jobs queued in neighbours. Commands such as renaming
 * or creating a loader profile change app.records before they return. Copying, installing,
 * restoring and creating a configured profile queue a job instead, so those tests read the job's
 * fields and check what the records still hold. Several tests send refused commands first, so the
 * accepted command after them also shows that the refusals left nothing behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/command_fixture.h"
#include "core/command_lookups.h"
#include "core/handle_command.h"
#include "profiles/backups.h"
#include "profiles/profile_folders.h"
#include "records/settings_store.h"

namespace zenvar::testing {
namespace {

// Adds nothing to CommandTest; it gives these tests a suite name of their own.
class ProfileCommandsTest : public CommandTest {};

// No profile is added, so the random id cannot match a record. One shared id and one expected text
// show that the commands agree on how a failed lookup is answered, whatever else they carry.
TEST_F(ProfileCommandsTest, UnknownProfileIdsAreRefusedByEveryProfileCommand) {
  const Uuid unknown = Uuid::random_v4();
  std::vector<Command> commands;
  commands.emplace_back(command::SelectQuick{unknown});
  commands.emplace_back(command::LaunchQuick{unknown});
  commands.emplace_back(command::ProfileAction{unknown, ProfileOperation::Play});
  commands.emplace_back(command::SelectProfile{unknown});
  commands.emplace_back(command::RenameProfile{unknown, "Ad"});
  commands.emplace_back(command::CopyProfile{unknown, "Ad"});
  commands.emplace_back(command::RemoveProfile{unknown});
  commands.emplace_back(command::InstallProfile{unknown});
  commands.emplace_back(command::SetProfileLoader{unknown, "1.21.4", Loader::Vanilla, std::nullopt});
  for (Command& command : commands) {
    // Moving spends the vector's element, which is fine because each command is sent once.
    EXPECT_EQ(error_of(handle_command(app, std::move(command))), kProfileNotFoundText);
  }
  // Copying and installing queue a job for a known id, so an empty list shows the lookup comes
  // before the job is started.
  EXPECT_TRUE(neighbours.jobs.empty());
}

TEST_F(ProfileCommandsTest, SelectQuickSelectsOnlyQuickProfiles) {
  Profile custom = add_profile(make_profile("Özel", ProfileKind::Custom, "1.21.4"));
  Profile quick = add_profile(make_profile("Hızlı", ProfileKind::Quick, "1.20.1"));

  EXPECT_EQ(error_of(handle_command(app, command::SelectQuick{custom.id})), "Quick girişi seçin.");
  // Holds only because add_profile was called without its third argument, which would have
  // selected the profile. The refusal must leave that empty selection as it was.
  EXPECT_FALSE(app.records.selected_profile.has_value());

  CoreResult reply = handle_command(app, command::SelectQuick{quick.id});
  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_EQ(app.records.selected_profile, quick.id);
  // The snapshot in the reply is taken after the change, so it already names the version of the
  // newly selected profile.
  EXPECT_EQ(reply->state.selected_version, "1.20.1");
}

TEST_F(ProfileCommandsTest, CreateProfileChecksNameAndVersionThenCreatesAndSelects) {
  // 41 characters are refused and the 33 further down are accepted, so the limit for a plain
  // profile's name lies between the two.
  EXPECT_EQ(error_of(handle_command(app, command::CreateProfile{std::string(41, 'x'), "1.21.4"})),
            "Metin alanı geçersiz.");
  // The slash makes the id malformed. "1.99" on the next line is well formed but not in the
  // version list, and gets a different text, so the two checks are told apart.
  EXPECT_EQ(error_of(handle_command(app, command::CreateProfile{"Yeni", "1.21/4"})), kBadVersionIdText);
  EXPECT_EQ(error_of(handle_command(app, command::CreateProfile{"Yeni", "1.99"})), kVersionNotOfficialText);
  EXPECT_TRUE(app.records.profiles.empty());

  // 33 characters: too long for a loader profile, not for a plain one.
  const std::string name(33, 'y');
  CoreResult reply = handle_command(app, command::CreateProfile{name, "1.20.1"});

  ASSERT_TRUE(reply) << error_of(reply);
  ASSERT_EQ(app.records.profiles.size(), 1u);
  // The reference points into the vector, so it holds only while no later command adds or removes
  // a profile. None does here.
  const Profile& created = app.records.profiles[0];
  EXPECT_EQ(created.name, name);
  EXPECT_EQ(created.version, "1.20.1");
  EXPECT_EQ(created.kind, ProfileKind::Custom);
  EXPECT_EQ(app.records.selected_profile, created.id);
  // Creating a profile also moves the app's selected version, and stores the whole list entry
  // rather than just its id.
  EXPECT_EQ(app.selected_version, official_version("1.20.1"));
}

TEST_F(ProfileCommandsTest, CreateLoaderProfileWritesTheProfileAndAdoptsTheRecords) {
  EXPECT_EQ(error_of(handle_command(app, command::CreateLoaderProfile{std::string(33, 'y'), "1.21.4",
                                                                      Loader::Vanilla, std::nullopt, {}})),
            "Metin alanı geçersiz.");
  // Fabric without a loader version and Vanilla with one are both refused with the same text. A
  // caller that wants the loader version decided for it has to use CreateConfiguredProfile.
  EXPECT_EQ(error_of(handle_command(app, command::CreateLoaderProfile{"Fabric", "1.21.4", Loader::Fabric,
                                                                      std::nullopt, {}})),
            "Yükleyici sürümü geçersiz.");
  EXPECT_EQ(error_of(handle_command(app, command::CreateLoaderProfile{"Düz", "1.21.4", Loader::Vanilla,
                                                                      "0.16.9", {}})),
            "Yükleyici sürümü geçersiz.");
  // Read after the refusals, so the later check for one more counts the accepted command alone.
  const std::uint64_t revision = app.revision;

  // The name has spaces on both sides to show trimming, and the appearance carries a description
  // only. The two empty fields come back as the built-in icon and background, while the
  // description is kept.
  CoreResult reply = handle_command(app, command::CreateLoaderProfile{"  Fabric Dünyası ", "1.21.4", Loader::Fabric,
                                                                      "0.16.9", Appearance{"Açıklama", {}, {}}});

  ASSERT_TRUE(reply) << error_of(reply);
  ASSERT_EQ(app.records.profiles.size(), 1u);
  const Profile& created = app.records.profiles[0];
  EXPECT_EQ(created.name, "Fabric Dünyası");
  EXPECT_EQ(created.loader, Loader::Fabric);
  EXPECT_EQ(created.loader_version, "0.16.9");
  EXPECT_EQ(created.appearance, (Appearance{"Açıklama", "builtin:profile-icon", "builtin:profile-background"}));
  EXPECT_EQ(app.records.selected_profile, created.id);
  EXPECT_EQ(app.revision, revision + 1);
  EXPECT_EQ(app.selected_version, official_version("1.21.4"));
  EXPECT_EQ(app.status, "Oyun profili oluşturuldu. Dosyalar ilk oynayışta doğrulanıp indirilir.");
  EXPECT_TRUE(std::filesystem::is_directory(profile_game_dir(data.path(), created)));
  // Reading the settings back from disk ties the file to memory: the app must hold exactly the
  // records that were written, not a version of its own.
  auto saved = load_settings(data.path());
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->state, app.records);
}

// The profile has to reach the disk before the app takes it over. With saving broken, the command
// must therefore fail and leave memory as it was.
TEST_F(ProfileCommandsTest, CreateLoaderProfileAnswersTheWholeErrorWhenWritingFails) {
  break_saving();
  const State before = app.records;

  CoreResult reply =
      handle_command(app, command::CreateLoaderProfile{"Yeni", "1.21.4", Loader::Vanilla, std::nullopt, {}});

  ASSERT_FALSE(reply.has_value());
  // Message and cause are joined by a colon and a space, so finding that pair shows the cause was
  // not cut off. The wording of the cause itself is not fixed by this test.
  EXPECT_NE(reply.error().find(": "), std::string::npos) << "the error's causes follow its message: " << reply.error();
  EXPECT_EQ(app.records, before);
  // The revision starts at 0 in a fresh fixture, so 0 here means that the failed command did not
  // count as a change.
  EXPECT_EQ(app.revision, 0u);
}

TEST_F(ProfileCommandsTest, CreateConfiguredProfileHandsTheNewProfileToItsJob) {
  // The command carries the sending end and the test keeps the waiting end, so the test can later
  // prove which channel the app stored.
  auto [completion, waiter] = make_one_shot<CompletionResult>();

  // Fabric with no loader version is accepted here, unlike in CreateLoaderProfile, because
  // configured_profile_worker decides the version while the job runs.
  ASSERT_TRUE(handle_command(app, command::CreateConfiguredProfile{" Paket ", "1.21.4", Loader::Fabric, std::nullopt,
                                                                   std::move(completion)}));

  job::ConfiguredProfile& job = only_job<job::ConfiguredProfile>();
  EXPECT_EQ(job.profile.name, "Paket");
  EXPECT_EQ(job.profile.version, "1.21.4");
  EXPECT_EQ(job.profile.kind, ProfileKind::Custom);
  EXPECT_EQ(job.profile.loader, Loader::Fabric);
  EXPECT_FALSE(job.profile.loader_version.has_value());
  // The appearance stays at its defaults; the built-in icon and background that
  // CreateLoaderProfile fills in are not expected in the job's profile.
  EXPECT_EQ(job.profile.appearance, Appearance{});
  EXPECT_TRUE(app.records.profiles.empty()) << "the profile is listed when the job ends";
  ASSERT_TRUE(app.completion_reply.has_value());
  // Sending uses up the one-shot sender, hence the move out of the optional. The waiter receiving
  // a value proves that app.completion_reply is the very sender the command brought.
  ASSERT_TRUE(std::move(*app.completion_reply).send(CompletionResult{}));
  EXPECT_TRUE(waiter.wait().has_value());
}

TEST_F(ProfileCommandsTest, RenameProfileStoresTheTrimmedName) {
  Profile profile = add_profile(make_profile("Eski", ProfileKind::Custom, "1.21.4"));
  // A lone tab is trimmed to nothing, so it is refused in the same way as an empty name.
  EXPECT_EQ(error_of(handle_command(app, command::RenameProfile{profile.id, "\t"})), "Metin alanı geçersiz.");

  CoreResult reply = handle_command(app, command::RenameProfile{profile.id, "  Yeni ad  "});

  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_EQ(app.records.profiles[0].name, "Yeni ad");
  EXPECT_EQ(app.status, "Profil yeniden adlandırıldı.");
}

TEST_F(ProfileCommandsTest, RenameProfileAnswersTheSaveErrorAndKeepsTheName) {
  Profile profile = add_profile(make_profile("Eski", ProfileKind::Custom, "1.21.4"));
  // Called once the profile is in place, so that the rename is the step that meets the broken
  // save.
  break_saving();

  CoreResult reply = handle_command(app, command::RenameProfile{profile.id, "Yeni"});

  // The save error is both answered and shown as the status. The next check rules out that the two
  // agree on the success text, and the last one that the new name stayed in memory after the
  // failed save.
  EXPECT_EQ(error_of(reply), app.status);
  EXPECT_NE(app.status, "Profil yeniden adlandırıldı.");
  EXPECT_EQ(app.records.profiles[0].name, "Eski");
}

TEST_F(ProfileCommandsTest, CopyProfileGivesTheJobTheSourceAndTheNameAsTyped) {
  Profile source = add_profile(make_profile("Kaynak", ProfileKind::Custom, "1.21.4"));
  EXPECT_EQ(error_of(handle_command(app, command::CopyProfile{source.id, ""})), "Metin alanı geçersiz.");

  ASSERT_TRUE(handle_command(app, command::CopyProfile{source.id, " Kopya "}));

  job::CopyProfile& job = only_job<job::CopyProfile>();
  EXPECT_EQ(job.source, source);
  // The spaces are still there because the command passes the name on as typed.
  // copy_profile_worker trims it when it makes the copy.
  EXPECT_EQ(job.name, " Kopya ");
}

TEST_F(ProfileCommandsTest, RemoveProfileSelectsItFirstAndKeepsItsFolder) {
  // The true selects this profile, so the one being removed is not the selected one when the
  // command arrives.
  Profile kept = add_profile(make_profile("Kalan", ProfileKind::Custom, "1.20.1"), true);
  Profile removed = add_profile(make_profile("Giden", ProfileKind::Custom, "1.21.4"));
  ASSERT_TRUE(create_game_dir(data.path(), removed));

  CoreResult reply = handle_command(app, command::RemoveProfile{removed.id});

  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_EQ(app.records.profiles, std::vector<Profile>{kept});
  // The selection must end on a profile that is still listed, and this is the only one left.
  EXPECT_EQ(app.records.selected_profile, kept.id);
  // Removing takes the profile off the list but leaves its game files on disk.
  EXPECT_TRUE(std::filesystem::is_directory(profile_game_dir(data.path(), removed)));
}

TEST_F(ProfileCommandsTest, InstallProfileSelectsItOnlyInTheJobsRecords) {
  Profile selected = add_profile(make_profile("Seçili", ProfileKind::Custom, "1.21.4"), true);
  Profile target = add_profile(make_profile("Hedef", ProfileKind::Custom, "1.20.1"));
  Profile unlisted = add_profile(make_profile("Eski", ProfileKind::Custom, "1.8.9"));
  // Version 1.8.9 is not in the fixture's version list. The command stops there, which only_job
  // below relies on when it expects a single job.
  EXPECT_EQ(error_of(handle_command(app, command::InstallProfile{unlisted.id})), kVersionNotOfficialText);

  ASSERT_TRUE(handle_command(app, command::InstallProfile{target.id}));

  job::InstallProfile& job = only_job<job::InstallProfile>();
  // The job gets its own copy of the records with the target selected, while the app keeps the
  // earlier selection. The profile lists of the two are equal, so the selection is the only
  // difference these checks allow for.
  EXPECT_EQ(job.records.selected_profile, target.id);
  EXPECT_EQ(job.records.profiles, app.records.profiles);
  EXPECT_EQ(job.version, official_version("1.20.1"));
  EXPECT_EQ(app.records.selected_profile, selected.id);
}

TEST_F(ProfileCommandsTest, SetProfileLoaderChecksTheVersionAndTheLoaderThenSaves) {
  Profile profile = add_profile(make_profile("Yükleyici", ProfileKind::Custom, "1.21.4"));
  // The command names the version its sender believed the profile had. The profile is on 1.21.4
  // and the command says 1.20.1, so it is refused rather than applied to a version the sender did
  // not mean.
  EXPECT_EQ(error_of(handle_command(app, command::SetProfileLoader{profile.id, "1.20.1", Loader::Fabric, "0.16.9"})),
            "Profil sürümü işlem sırasında değişti; yeniden deneyin.");
  EXPECT_EQ(error_of(handle_command(app, command::SetProfileLoader{profile.id, "1.21.4", Loader::Fabric, "a/b"})),
            "Yükleyici sürümü geçersiz.");
  // Comparing the whole profile shows that neither refusal changed the loader and then stopped
  // halfway.
  EXPECT_EQ(app.records.profiles[0], profile);

  CoreResult reply = handle_command(app, command::SetProfileLoader{profile.id, "1.21.4", Loader::Fabric, "0.16.9"});

  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_EQ(app.records.profiles[0].loader, Loader::Fabric);
  EXPECT_EQ(app.records.profiles[0].loader_version, "0.16.9");
  EXPECT_EQ(app.status, "Profil yükleyicisi güncellendi.");

  // Going back to Vanilla must also clear the 0.16.9 stored just before, because Vanilla with a
  // loader version is a combination that is refused elsewhere.
  ASSERT_TRUE(handle_command(app, command::SetProfileLoader{profile.id, "1.21.4", Loader::Vanilla, std::nullopt}));
  EXPECT_EQ(app.records.profiles[0].loader, Loader::Vanilla);
  EXPECT_FALSE(app.records.profiles[0].loader_version.has_value());
}

TEST_F(ProfileCommandsTest, BackupAndRestoreNeedAListedSelectedProfileAndAConfirmation) {
  app.records.selected_profile = Uuid::random_v4();  // selected, but not listed
  EXPECT_EQ(error_of(handle_command(app, command::BackupProfile{})), "Bir profil seçin.");
  // The confirmation is missing here too, yet the answer is about the profile, so the profile is
  // checked first.
  EXPECT_EQ(error_of(handle_command(app, command::RestoreProfile{false})), "Bir profil seçin.");

  Profile profile = add_profile(make_profile("Ana", ProfileKind::Custom, "1.21.4"), true);
  EXPECT_EQ(error_of(handle_command(app, command::RestoreProfile{false})), "Geri yükleme için açık onay gerekli.");
  EXPECT_TRUE(neighbours.jobs.empty());

  // No backup yet: refused before any job starts, and the core stays idle.
  EXPECT_EQ(error_of(handle_command(app, command::RestoreProfile{true})), "Bu profil için ayar yedeği yok.");
  EXPECT_TRUE(neighbours.jobs.empty());
  EXPECT_FALSE(app.busy);

  const std::filesystem::path backups = backups_dir(app.data_dir, profile);
  std::filesystem::create_directories(backups);
  // The content is no real archive, so the command goes by the file being there and leaves reading
  // it to the job. The temporary stream closes at the end of the statement, so the file is
  // complete before the command looks.
  std::ofstream(backups / ("20240101000000-" + Uuid::random_v4().to_string() + ".zip")) << "zip";
  ASSERT_TRUE(handle_command(app, command::RestoreProfile{true}));
  // Backup and restore share one job type, so the flag checked next is what tells them apart.
  job::SettingsBackup& restore = only_job<job::SettingsBackup>();
  EXPECT_TRUE(restore.restore);
  EXPECT_EQ(restore.profile, profile);
}

// A backup folder that cannot be looked at is no proof that there is no backup: the restore job
// runs and reports why (a file where the backups' folder belongs makes it so).
TEST_F(ProfileCommandsTest, AnUnreadableBackupFolderLetsTheRestoreJobRun) {
  Profile profile = add_profile(make_profile("Ana", ProfileKind::Custom, "1.21.4"), true);
  write_file(app.data_dir / "backups", "not a folder");
  // In the test above, a folder that simply did not exist was answered with "no backup". Here the
  // look itself fails, and that must not be taken for the same thing.
  ASSERT_TRUE(handle_command(app, command::RestoreProfile{true}));
  job::SettingsBackup& restore = only_job<job::SettingsBackup>();
  EXPECT_TRUE(restore.restore);
  EXPECT_EQ(restore.profile, profile);
}

// Finding nothing on disk is a normal result: the reply holds a snapshot with a status text, not
// an error.
TEST_F(ProfileCommandsTest, RecoverProfilesAnswersTheSnapshotWhateverItFound) {
  CoreResult reply = handle_command(app, command::RecoverProfiles{});
  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_EQ(reply->state.status, "Diskte listede olmayan bir profil bulunamadı.");
}

}  // namespace
}  // namespace zenvar::testing

/*
 * Checks the commands that install, remove and select a game version and open a folder, plus the
 * lookup of which profiles use a version. Tests put profiles into the fixture's app records, send
 * one command through handle_command, then read the reply's error text and the effects: jobs and
 * opened folders collected in neighbours, files under data, and the records themselves. An install
 * leaves the app's records alone and hands a changed copy to its job, whereas selecting a version
 * changes the selected profile straight away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/command_fixture.h"
#include "core/command_lookups.h"
#include "core/handle_command.h"
#include "core/version_commands.h"

namespace zenvar::testing {
namespace {

class VersionCommandsTest : public CommandTest {};

TEST_F(VersionCommandsTest, InstallVersionChecksTheCombination) {
  // Each combination breaks one rule. The id "../1.21" is refused with the text that speaks of
  // Fabric although the loader here is Vanilla, so that message covers game version ids under
  // other loaders too.
  EXPECT_EQ(error_of(handle_command(app, command::InstallVersion{Combination{"../1.21", Loader::Vanilla, {}}})),
            "Fabric sürüm kimliği geçersiz.");
  EXPECT_EQ(error_of(handle_command(app, command::InstallVersion{Combination{"1.21.4", Loader::Fabric, {}}})),
            "Yükleyici sürümü eksik.");
  EXPECT_EQ(error_of(handle_command(app, command::InstallVersion{Combination{"1.21.4", Loader::Vanilla, "1"}})),
            "Vanilla için yükleyici sürümü verilmez.");
  // "1.99" is well formed, so it passes the id check and is refused only because it is not an
  // official version.
  EXPECT_EQ(error_of(handle_command(app, command::InstallVersion{Combination{"1.99", Loader::Vanilla, {}}})),
            kVersionNotOfficialText);
  // One check after all four refusals: none of them may have left a job behind.
  EXPECT_TRUE(neighbours.jobs.empty());
}

TEST_F(VersionCommandsTest, InstallVersionReusesTheQuickEntryOfTheCombination) {
  // Differs from the wanted entry only in its loader version, 0.16.8 against 0.16.9, and is listed
  // first. A match on game version and loader alone would pick this one.
  add_profile(make_profile("Başka yükleyici", ProfileKind::Quick, "1.21.4", Loader::Fabric, "0.16.8"));
  Profile quick = add_profile(make_profile("Hızlı", ProfileKind::Quick, "1.21.4", Loader::Fabric, "0.16.9"));
  const State before = app.records;

  ASSERT_TRUE(handle_command(app, command::InstallVersion{Combination{"1.21.4", Loader::Fabric, "0.16.9"}}));

  job::InstallVersion& job = only_job<job::InstallVersion>();
  EXPECT_EQ(job.quick_profile, quick);
  // The job's copy keeps the same two profiles because the existing quick entry is reused; only
  // the selection moves to it.
  EXPECT_EQ(job.records.profiles, before.profiles);
  EXPECT_EQ(job.records.selected_profile, quick.id);
  EXPECT_EQ(job.version, official_version("1.21.4"));
  // The new selection lives in the job's records alone, so the app's own state still equals the
  // snapshot taken before the command.
  EXPECT_EQ(app.records, before);
}

TEST_F(VersionCommandsTest, InstallVersionAddsANewSelectedQuickEntryOnlyToTheJobsRecords) {
  // Has the same version and no loader, yet it is a Custom profile. Reuse is limited to Quick
  // entries, so the install has to add a second profile instead of taking this one.
  add_profile(make_profile("Özel", ProfileKind::Custom, "1.20.1"), true);
  const State before = app.records;

  ASSERT_TRUE(handle_command(app, command::InstallVersion{Combination{"1.20.1", Loader::Vanilla, {}}}));

  job::InstallVersion& job = only_job<job::InstallVersion>();
  EXPECT_EQ(job.quick_profile.kind, ProfileKind::Quick);
  EXPECT_EQ(job.quick_profile.version, "1.20.1");
  // Must be an ASSERT, since the next line reads index 1 and would run past the end if no entry
  // had been added.
  ASSERT_EQ(job.records.profiles.size(), 2u);
  EXPECT_EQ(job.records.profiles[1], job.quick_profile);
  EXPECT_EQ(job.records.selected_profile, job.quick_profile.id);
  EXPECT_EQ(app.records, before);
}

TEST_F(VersionCommandsTest, ProfilesUsingAVersionFollowTheLoader) {
  add_profile(make_profile("Düz", ProfileKind::Custom, "1.21.4"));
  add_profile(make_profile("Fabric", ProfileKind::Quick, "1.21.4", Loader::Fabric, "0.16.9"));
  add_profile(make_profile("Eski Fabric", ProfileKind::Custom, "1.21.4", Loader::Fabric, "0.16.8"));
  add_profile(make_profile("Başka sürüm", ProfileKind::Custom, "1.20.1"));

  using Names = std::vector<std::string>;
  // The plain game version counts as used by profiles of every loader built on it, so the two
  // Fabric entries are listed beside the Vanilla one, in the order they were added.
  EXPECT_EQ(profiles_using_version(app, Combination{"1.21.4", Loader::Vanilla, {}}),
            (Names{"Düz", "Fabric", "Eski Fabric"}));
  // With a loader given, its version must match as well: 0.16.9 finds one entry and leaves out the
  // one on 0.16.8.
  EXPECT_EQ(profiles_using_version(app, Combination{"1.21.4", Loader::Fabric, "0.16.9"}), (Names{"Fabric"}));
  // The same loader version number under another loader matches nothing, and the answer is an
  // empty list.
  EXPECT_EQ(profiles_using_version(app, Combination{"1.21.4", Loader::Quilt, "0.16.9"}), Names{});
}

TEST_F(VersionCommandsTest, RemoveVersionNeedsAConfirmationWhileProfilesUseIt) {
  add_profile(make_profile("A", ProfileKind::Custom, "1.21.4"));
  add_profile(make_profile("B", ProfileKind::Quick, "1.21.4", Loader::Fabric, "0.16.9"));
  const std::filesystem::path jar = data / "minecraft" / "versions" / "1.21.4" / "1.21.4.jar";
  write_file(jar, "jar");

  // The false flag means the user has not confirmed. The text names both users in list order, B
  // included although it runs on Fabric, because removing the plain version would break it too.
  EXPECT_EQ(error_of(handle_command(app, command::RemoveVersion{Combination{"1.21.4", Loader::Vanilla, {}}, false})),
            "Sürüm şu girişler tarafından kullanılıyor: A, B. Kaldırmak için açık onay gerekli; dünyalar korunur.");
  // A refused removal must not have touched the disk.
  EXPECT_TRUE(std::filesystem::exists(jar));

  const State before = app.records;
  CoreResult reply = handle_command(app, command::RemoveVersion{Combination{"1.21.4", Loader::Vanilla, {}}, true});

  ASSERT_TRUE(reply) << error_of(reply);
  EXPECT_FALSE(std::filesystem::exists(jar));
  // Confirming deletes the version's files but not the profiles that use them: A and B stay in the
  // records unchanged.
  EXPECT_EQ(app.records, before);
  EXPECT_EQ(app.status, "Sürüm kaldırıldı. Profil dünyaları ve ortak kaynaklar korundu.");
}

TEST_F(VersionCommandsTest, RemoveVersionChecksTheCombinationFirst) {
  // Confirmation is given as true here, so a refusal can only come from the check of the
  // combination itself.
  EXPECT_EQ(error_of(handle_command(app, command::RemoveVersion{Combination{"..", Loader::Vanilla, {}}, true})),
            "Fabric sürüm kimliği geçersiz.");
  EXPECT_EQ(error_of(handle_command(app, command::RemoveVersion{Combination{"1.21.4", Loader::Forge, {}}, true})),
            "Yükleyici sürümü eksik.");
}

TEST_F(VersionCommandsTest, SelectVersionGivesTheSelectedProfileAnOfficialVersion) {
  add_profile(make_profile("Ana", ProfileKind::Custom, "1.21.4"), true);
  // Sent first, while the profile is still on 1.21.4, to show that an unofficial version is
  // refused with the same text as on install.
  EXPECT_EQ(error_of(handle_command(app, command::SelectVersion{"1.99"})), kVersionNotOfficialText);

  CoreResult reply = handle_command(app, command::SelectVersion{"1.20.1"});

  ASSERT_TRUE(reply) << error_of(reply);
  // The version is stored in two places, the selected profile and app.selected_version, and both
  // have to follow the command.
  EXPECT_EQ(app.records.profiles[0].version, "1.20.1");
  EXPECT_EQ(app.selected_version, official_version("1.20.1"));
}

TEST_F(VersionCommandsTest, OpenFolderOpensEachTargetsFolder) {
  Profile profile = add_profile(make_profile("Ana", ProfileKind::Custom, "1.21.4"), true);
  const std::filesystem::path game = data / "instances" / profile.id.to_string();
  // Pairs each target with the folder expected for it. Root, Shared and Zclient do not depend on a
  // profile; the others contain the profile's id, with Backups lying outside the instance folder.
  const std::vector<std::pair<FolderTarget, std::filesystem::path>> targets = {
      {FolderTarget::Root, data.path()},
      {FolderTarget::Shared, data / "minecraft"},
      {FolderTarget::Profile, game},
      {FolderTarget::Mods, game / "mods"},
      {FolderTarget::Shaderpacks, game / "shaderpacks"},
      {FolderTarget::Schematics, game / "schematics"},
      {FolderTarget::Saves, game / "saves"},
      {FolderTarget::Resourcepacks, game / "resourcepacks"},
      {FolderTarget::Screenshots, game / "screenshots"},
      {FolderTarget::Logs, game / "logs"},
      {FolderTarget::Config, game / "config"},
      {FolderTarget::Backups, data / "backups" / profile.id.to_string()},
      {FolderTarget::Zclient, data / "zclient" / "game"},
  };
  for (const auto& [target, folder] : targets) {
    // Emptied each round so that the comparison below proves this one command opened exactly one
    // folder.
    neighbours.opened_folders.clear();
    ASSERT_TRUE(handle_command(app, command::OpenFolder{target})) << folder;
    EXPECT_EQ(neighbours.opened_folders, std::vector<std::filesystem::path>{folder});
  }
}

TEST_F(VersionCommandsTest, OpenFolderNeedsASelectedProfileOnlyForItsFolders) {
  app.records.selected_profile = Uuid::random_v4();  // not listed
  EXPECT_EQ(error_of(handle_command(app, command::OpenFolder{FolderTarget::Saves})), "Bir profil seçin.");
  EXPECT_EQ(error_of(handle_command(app, command::OpenFolder{FolderTarget::Backups})), "Bir profil seçin.");
  // Root still opens with the same dangling selection, as its path needs no profile id.
  EXPECT_TRUE(handle_command(app, command::OpenFolder{FolderTarget::Root}));

  // Shared needs no profile either, so the command gets as far as the opening step, whose failure
  // text must reach the caller unchanged.
  neighbours.open_failure = "Klasör launcher veri alanı dışında.";
  EXPECT_EQ(error_of(handle_command(app, command::OpenFolder{FolderTarget::Shared})),
            "Klasör launcher veri alanı dışında.");
}

}  // namespace
}  // namespace zenvar::testing

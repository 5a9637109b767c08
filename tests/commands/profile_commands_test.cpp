/*
 * Checks the profile commands at two depths. Two tables look at the border between command and
 * core: one at the request that goes into the queue, the other at arguments refused before any
 * request is made. The remaining tests let a real core answer, with its records and flags set
 * directly through core.app(), and read the returned state or the failure text. Jobs the core
 * starts are collected in core.neighbours.jobs, where a test can inspect them.
 */
#include "commands/profile_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <variant>

#include "commands/dispatch_fixture.h"
#include "core/command_fixture.h"
#include "core/test_app.h"
#include "records/snapshot.h"

namespace zenvar {
namespace {

using testing::LoopFixture;
using testing::make_profile;
using testing::QueueFixture;
using testing::official_version;

// The same id as in the JSON arguments below, so a decoded argument can be compared with it.
const Uuid kProfileId = *Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");

// Replies wrap the snapshot in a "state" key, which is taken off here. A failed answer fails the
// test and gives null JSON instead.
nlohmann::json state_of(const testing::RecordedAnswer& answer) {
  EXPECT_TRUE(answer.succeeded) << answer.json;
  return answer.succeeded ? nlohmann::json::parse(answer.json)["state"] : nlohmann::json();
}

// Values the core itself would refuse, such as an empty name, the version "../1.21" or a missing
// confirmation, still have to arrive as they were sent. Judging them is the core's work, not the
// relay's.
TEST(ProfileCommands, RelaysSendTheirOneRequestWithTheArgumentsUnchangedAndAnswerTheReply) {
  // The quotes belong to the string, so it is put into the arguments as a complete JSON value.
  const std::string id = R"("67e55044-10b1-426f-9247-bb680e5fe0c8")";
  // A case holds the command, its arguments, the expected kind of request and, where the contents
  // matter, a check of them. Without a check just the kind is compared.
  const testing::RelayCase cases[] = {
      {"create_profile", R"({"name":"  Ana  ","versionId":"1.21.4"})", testing::request_index<command::CreateProfile>(),
       [](const Command& c) {
         // The spaces are kept at this stage. The core trims them, as the test against the core
         // below shows with the same name.
         EXPECT_EQ(std::get<command::CreateProfile>(c).name, "  Ana  ");
         EXPECT_EQ(std::get<command::CreateProfile>(c).version_id, "1.21.4");
       }},
      {"select_profile", R"({"id":)" + id + "}", testing::request_index<command::SelectProfile>(),
       [](const Command& c) { EXPECT_EQ(std::get<command::SelectProfile>(c).id, kProfileId); }},
      {"rename_profile", R"({"id":)" + id + R"(,"name":""})", testing::request_index<command::RenameProfile>(),
       [](const Command& c) { EXPECT_EQ(std::get<command::RenameProfile>(c).name, ""); }},
      {"copy_profile", R"({"id":"67e5504410b1426f9247bb680e5fe0c8","name":"Kopya"})", testing::request_index<command::CopyProfile>(),
       [](const Command& c) {
         // The id was sent as 32 digits without hyphens and reads as the same UUID.
         EXPECT_EQ(std::get<command::CopyProfile>(c).id, kProfileId);
         EXPECT_EQ(std::get<command::CopyProfile>(c).name, "Kopya");
       }},
      {"install_profile", R"({"id":)" + id + "}", testing::request_index<command::InstallProfile>()},
      {"remove_profile", R"({"id":)" + id + "}", testing::request_index<command::RemoveProfile>(),
       [](const Command& c) { EXPECT_EQ(std::get<command::RemoveProfile>(c).id, kProfileId); }},
      {"profile_action", R"({"id":)" + id + R"(,"operation":"backup"})", testing::request_index<command::ProfileAction>(),
       [](const Command& c) { EXPECT_EQ(std::get<command::ProfileAction>(c).operation, ProfileOperation::Backup); }},
      {"backup_profile", R"({"confirmed":true})", testing::request_index<command::BackupProfile>()},
      {"restore_profile", R"({"confirmed":false})", testing::request_index<command::RestoreProfile>(),
       [](const Command& c) { EXPECT_FALSE(std::get<command::RestoreProfile>(c).confirmed); }},
      {"recover_profiles", "{}", testing::request_index<command::RecoverProfiles>()},
      {"select_quick", R"({"id":)" + id + "}", testing::request_index<command::SelectQuick>(),
       [](const Command& c) { EXPECT_EQ(std::get<command::SelectQuick>(c).id, kProfileId); }},
      {"launch_quick", R"({"id":)" + id + "}", testing::request_index<command::LaunchQuick>(),
       [](const Command& c) { EXPECT_EQ(std::get<command::LaunchQuick>(c).id, kProfileId); }},
      {"list_versions", R"({"refresh":false})", testing::request_index<command::ListVersions>(),
       [](const Command& c) { EXPECT_FALSE(std::get<command::ListVersions>(c).refresh); }},
      {"select_version", R"({"versionId":"../1.21"})", testing::request_index<command::SelectVersion>(),
       [](const Command& c) { EXPECT_EQ(std::get<command::SelectVersion>(c).version_id, "../1.21"); }},
      {"remove_version", R"({"mc":"1.20.1","loader":"Fabric","loaderVersion":"0.16.9","confirmed":true})",
       testing::request_index<command::RemoveVersion>(),
       [](const Command& c) {
         // The three separate arguments mc, loader and loaderVersion are joined into one
         // combination.
         const auto& remove = std::get<command::RemoveVersion>(c);
         EXPECT_EQ(remove.combination, (Combination{"1.20.1", Loader::Fabric, "0.16.9"}));
         EXPECT_TRUE(remove.confirmed);
       }},
      {"remove_version", R"({"mc":"1.20.1","loader":"Vanilla","loaderVersion":null,"confirmed":false})",
       testing::request_index<command::RemoveVersion>(),
       [](const Command& c) {
         // A null loader version arrives as an absent one, not as an empty string.
         EXPECT_EQ(std::get<command::RemoveVersion>(c).combination, (Combination{"1.20.1", Loader::Vanilla, {}}));
       }},
  };
  testing::expect_relays(cases);
}

TEST(ProfileCommands, ArgumentsThatDoNotReadEndTheCommandBeforeTheCoreIsAsked) {
  // The columns are the command, its arguments and the start of the expected failure. Names of
  // variants are case-sensitive: "quick" is refused here, while "Quick" is accepted in the listing
  // test below.
  const std::string cases[][3] = {
      {"list_profiles", R"({"kind":"quick"})",
       "invalid args `kind` for command `list_profiles`: unknown variant `quick`"},
      {"rename_profile", R"({"id":"67e55044-10b1-426f-9247-bb680e5fe0c8"})",
       "invalid args `name` for command `rename_profile`: command rename_profile missing required key name"},
      {"restore_profile", "{}",
       "invalid args `confirmed` for command `restore_profile`: command restore_profile missing required key "
       "confirmed"},
      {"select_quick", R"({"id":"hızlı-1"})", "invalid args `id` for command `select_quick`: invalid value"},
      {"profile_action", R"({"id":"67e55044-10b1-426f-9247-bb680e5fe0c8","operation":"Play"})",
       "invalid args `operation` for command `profile_action`: unknown variant `Play`"},
      // The first bad key in reading order is the one named.
      {"set_profile_loader", R"({"loader":"Forge","loaderVersion":5})",
       "invalid args `id` for command `set_profile_loader`: command set_profile_loader missing required key id"},
      {"set_profile_loader", R"({"id":"67e55044-10b1-426f-9247-bb680e5fe0c8","loader":"Forge","loaderVersion":5})",
       "invalid args `loaderVersion` for command `set_profile_loader`: invalid type: integer `5`"},
      {"list_versions", "{}",
       "invalid args `refresh` for command `list_versions`: command list_versions missing required key refresh"},
      {"launch_quick", R"({"id":null})", "invalid args `id` for command `launch_quick`"},
      {"create_wizard_profile",
       R"({"name":"Ana","versionId":"1.21.4","loader":"Vanilla","appearance":{"description":"","theme":"koyu"}})",
       "invalid args `appearance` for command `create_wizard_profile`: unknown field `theme`"},
      {"install_version", R"({"mc":"1.21.4","loader":"Fabric","planId":"plan-1"})",
       "invalid args `planId` for command `install_version`"},
  };
  QueueFixture core;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i][1]);
    core.dispatch(cases[i][0], cases[i][1]);
    // One fixture serves the whole table and its answers pile up, so case i waits for i + 1
    // answers and reads the one at index i. For the third case that is three answers and index 2.
    const std::string failure = core.answers.wait_for(i + 1)[i].failure();
    // Only the start is compared, since some rows stop before the detail that ends the message.
    EXPECT_TRUE(failure.starts_with(cases[i][2])) << failure;
    // Looked at once the answer is there, when a request made on the way to it would already be in
    // the queue.
    EXPECT_TRUE(core.queue_is_empty());
  }
}

TEST(ProfileCommands, ListProfilesKeepsTheWantedKindInListOrderAndTheRestOfTheSnapshot) {
  LoopFixture core;
  const Profile first = make_profile("Birinci", ProfileKind::Custom, "1.21.4");
  const Profile quick = make_profile("Minecraft 1.21.4", ProfileKind::Quick, "1.21.4");
  const Profile second = make_profile("İkinci", ProfileKind::Custom, "1.20.1");
  // The Quick profile stands between the two custom ones, so leaving it out must not disturb the
  // order of the others.
  core.app().records.profiles = {first, quick, second};

  // The custom profiles are what an ordinary snapshot lists: the answers are the same.
  const auto custom = core.call("list_profiles");
  ASSERT_TRUE(custom.succeeded) << custom.json;
  // Comparing the whole text covers the rest of the snapshot too, not just the profile list.
  EXPECT_EQ(custom.json, core.call("get_state").json);
  // An explicit null means the same as leaving the kind out.
  EXPECT_EQ(core.call("list_profiles", R"({"kind":null})").json, custom.json);
  EXPECT_EQ(core.call("list_profiles", R"({"kind":"Custom"})").json, custom.json);

  const auto listed = state_of(core.call("list_profiles", R"({"kind":"Quick"})"))["profiles"];
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["id"], quick.id.to_string());

  // With no Quick profile left, the answer is an empty list and not a failure.
  core.app().records.profiles = {first, second};
  EXPECT_TRUE(state_of(core.call("list_profiles", R"({"kind":"Quick"})"))["profiles"].empty());
}

TEST(ProfileCommands, RelaysAgainstTheCore) {
  LoopFixture core;
  core.app().versions = {official_version("1.21.4")};
  // No profile exists yet, so none is selected. The command is sent without "confirmed" and the
  // failure is the core's own, which shows that the key may be left out.
  EXPECT_EQ(core.call("backup_profile").failure(), "Bir profil seçin.");

  auto state = state_of(core.call("create_profile", R"({"name":"  Ana  ","versionId":"1.21.4"})"));
  ASSERT_EQ(state["profiles"].size(), 1u);
  // The core chooses the id, so the later commands have to take it from this answer.
  const std::string id = state["profiles"][0]["id"];
  EXPECT_EQ(state["profiles"][0]["name"], "Ana");
  // Creating a profile also selects it, which the backup further down relies on, as it names no
  // profile.
  EXPECT_EQ(state["selected_profile"], id);

  // A name of spaces is empty once trimmed and is refused, whereas " Yeni Ad " loses just its
  // outer spaces.
  EXPECT_EQ(core.call("rename_profile", R"({"id":")" + id + R"(","name":"   "})").failure(), "Metin alanı geçersiz.");
  state = state_of(core.call("rename_profile", R"({"id":")" + id + R"(","name":" Yeni Ad "})"));
  EXPECT_EQ(state["profiles"][0]["name"], "Yeni Ad");
  EXPECT_EQ(state["status"], "Profil yeniden adlandırıldı.");

  // The restore reaches the core, which asks for the confirmation.
  EXPECT_EQ(core.call("restore_profile", R"({"confirmed":false})").failure(), "Geri yükleme için açık onay gerekli.");
  // Finding nothing to recover is a success with a status text, not a failure.
  state = state_of(core.call("recover_profiles"));
  EXPECT_EQ(state["status"], "Diskte listede olmayan bir profil bulunamadı.");

  // The backup's answer shows the job running; its end comes later as events.
  state = state_of(core.call("backup_profile"));
  EXPECT_TRUE(state["busy"].get<bool>());
  // The job is handed over but stays in the list unfinished, so the core is still busy for the two
  // refusals that follow.
  EXPECT_EQ(core.neighbours.jobs.size(), 1u);
  EXPECT_EQ(core.call("recover_profiles").failure(), "Başka bir işlem veya oyun çalışıyor.");
  EXPECT_EQ(core.call("remove_profile", R"({"id":")" + id + R"("})").failure(), "Başka bir işlem veya oyun çalışıyor.");
}

TEST(ProfileCommands, QuickCommandsActOnlyOnQuickProfiles) {
  LoopFixture core;
  core.app().versions = {official_version("1.21.4")};
  const Profile custom = make_profile("Ana", ProfileKind::Custom, "1.21.4");
  const Profile quick = make_profile("Minecraft 1.21.4", ProfileKind::Quick, "1.21.4");
  core.app().records.profiles = {custom, quick};
  // Selected beforehand, so that the refusals can be shown to leave the selection as it was.
  core.app().records.selected_profile = custom.id;
  const auto with_id = [](const Profile& profile) { return R"({"id":")" + profile.id.to_string() + R"("})"; };

  EXPECT_EQ(core.call("select_quick", with_id(custom)).failure(), "Quick girişi seçin.");
  EXPECT_EQ(core.call("launch_quick", with_id(custom)).failure(), "Quick girişi seçin.");
  // An id that no profile has gives a different failure from a profile of the wrong kind.
  EXPECT_EQ(core.call("select_quick", R"({"id":"00000000-0000-4000-8000-000000000000"})").failure(),
            "Profil bulunamadı.");
  // Covers all three refusals above: none of them changed the selection or started a job.
  EXPECT_EQ(core.app().records.selected_profile, custom.id);
  EXPECT_TRUE(core.neighbours.jobs.empty());

  const auto selected = state_of(core.call("select_quick", with_id(quick)));
  // The chosen profile appears both as the Quick profile and as the selected one.
  EXPECT_EQ(selected["quick_profile"]["id"], quick.id.to_string());
  EXPECT_EQ(selected["selected_profile"], quick.id.to_string());

  // Played at once: the launch job starts with the Quick profile selected.
  core.app().records.accounts = {
      Account{Uuid::random_v4(), "Oyuncu", "0123456789abcdef0123456789abcdef", AccountKind::Local}};
  // Read back from the list, because the account got a random id when it was made.
  core.app().records.selected_account = core.app().records.accounts[0].id;
  // Puts the selection back to the custom profile. Otherwise the Quick profile would still be
  // selected from the step before, and the check of the job could not show that launch_quick
  // selects it.
  core.app().records.selected_profile = custom.id;
  const auto launched = state_of(core.call("launch_quick", with_id(quick)));
  EXPECT_TRUE(launched["busy"].get<bool>());
  ASSERT_EQ(core.neighbours.jobs.size(), 1u);
  // Looks at the records given to the job, since the selection has to be made before the job is
  // built from them.
  EXPECT_EQ(std::get<job::Launch>(core.neighbours.jobs[0]).records.selected_profile, quick.id);

  // The launch job never finishes here, so its busy flag is cleared by hand. That leaves the
  // running game as the one reason for the refusal.
  core.app().busy = false;
  core.app().running = true;
  EXPECT_EQ(core.call("select_quick", with_id(quick)).failure(), "Başka bir işlem veya oyun çalışıyor.");
}

// The refusals come first and the accepted change last, so the final state also shows that none of
// them had altered the profile list.
TEST(ProfileCommands, SetProfileLoaderChecksTheSnapshotBeforeItAsksForTheChange) {
  LoopFixture core;
  core.app().versions = {official_version("1.21.4")};
  // Starts with a loader and a loader version, so the change to Vanilla has something to clear.
  const Profile custom = make_profile("Ana", ProfileKind::Custom, "1.20.1", Loader::Fabric, "0.16.9");
  const Profile quick = make_profile("Minecraft 1.21.4", ProfileKind::Quick, "1.21.4");
  core.app().records.profiles = {custom, quick};
  // The rest is pasted in as raw JSON members after the id, which lets a case leave loaderVersion
  // out, set it to null or give it a value.
  const auto arguments = [](const Profile& profile, const std::string& rest) {
    return R"({"id":")" + profile.id.to_string() + R"(",)" + rest + "}";
  };

  // A Quick profile's loader belongs to its combination: the snapshot does not list it.
  EXPECT_EQ(core.call("set_profile_loader", arguments(quick, R"("loader":"Vanilla")")).failure(), "Profil bulunamadı.");
  // Refused even though 0.16.9 is the version the profile already has: with Vanilla, a loader
  // version of any value is too much.
  EXPECT_EQ(
      core.call("set_profile_loader", arguments(custom, R"("loader":"Vanilla","loaderVersion":"0.16.9")")).failure(),
      "Vanilla için loader sürümü verilmez.");
  // The profile's version 1.20.1 is not official here.
  EXPECT_EQ(core.call("set_profile_loader", arguments(custom, R"("loader":"Quilt")")).failure(),
            "Desteklenen bir Minecraft sürümü seçin.");

  // The same change is accepted once the flag is cleared, so being busy is the one cause of this
  // refusal.
  core.app().busy = true;
  EXPECT_EQ(core.call("set_profile_loader", arguments(custom, R"("loader":"Vanilla")")).failure(),
            "Başka bir işlem veya oyun çalışıyor.");
  core.app().busy = false;

  // Vanilla needs no official version and no loader version.
  const auto state =
      state_of(core.call("set_profile_loader", arguments(custom, R"("loader":"Vanilla","loaderVersion":null)"), 2));
  EXPECT_EQ(state["status"], "Profil yükleyicisi güncellendi.");
  // Element 0 is the custom profile, the only one that the snapshot lists.
  EXPECT_EQ(state["profiles"][0]["loader"], "Vanilla");
  // The old 0.16.9 must not survive the change, since Vanilla has no loader version.
  EXPECT_TRUE(state["profiles"][0]["loader_version"].is_null());
}

TEST(ProfileCommands, SetProfileLoaderAfterAFailedLoadAnswersTheStatus) {
  // The fixture starts the core with a failed load and this text as its status. Both kinds of
  // command are tried: one that reads the snapshot first and one that is a plain relay. No profile
  // has the id sent, yet the answer is the load's status and not that the profile was not found,
  // so the failed load is what decides.
  LoopFixture core("Veri klasörü hazırlanamadı");
  EXPECT_EQ(
      core.call("set_profile_loader", R"({"id":"67e55044-10b1-426f-9247-bb680e5fe0c8","loader":"Vanilla"})").failure(),
      "Veri klasörü hazırlanamadı");
  EXPECT_EQ(core.call("select_profile", R"({"id":"67e55044-10b1-426f-9247-bb680e5fe0c8"})").failure(),
            "Veri klasörü hazırlanamadı");
}

}  // namespace
}  // namespace zenvar

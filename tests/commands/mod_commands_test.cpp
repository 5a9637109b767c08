/*
 * Runs the mod commands through the platform fixture, where ok gives a command's JSON answer and
 * failure its message. The main path is plan, confirm, install, list, disable and remove, with the
 * plan's id carried from one command to the next. Besides the answers, the tests look at what the
 * fixture recorded: finished jobs, status texts, progress events and the requests its server saw.
 * The other tests cover refusals, the CurseForge route and the performance pack preview.
 */
#include "commands/mod_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>

#include "commands/platform_command_fixture.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using ModCommandsTest = testing::PlatformCommandsTest;

TEST_F(ModCommandsTest, PlanInstallListDisableAndRemoveThroughTheCommands) {
  const std::string id = fabric_.id.to_string();
  const json plan = ok("mods_plan", {{"id", id}, {"projects", {"glowworm-hud"}}, {"versionId", nullptr}});
  // One project was asked for and three entries came back, so the plan also holds what that
  // project needs.
  EXPECT_EQ(plan["entries"].size(), 3u);
  // A refusal for want of consent must not use up the plan: the same id installs right after this.
  EXPECT_EQ(failure("mods_install", {{"id", id}, {"planId", plan["id"]}, {"confirmed", false}}),
            "Mod kurmak için açık kullanıcı onayı gerekli.");
  ok("mods_install", {{"id", id}, {"planId", plan["id"]}, {"confirmed", true}});
  // Exactly one job, so the unconfirmed call started none.
  ASSERT_EQ(job_outcomes_.size(), 1u);
  ASSERT_TRUE(job_outcomes_[0]) << job_outcomes_[0].error().text();
  // A plan serves one installation; its id is unknown afterwards, even with consent.
  EXPECT_EQ(failure("mods_install", {{"id", id}, {"planId", plan["id"]}, {"confirmed", true}}),
            "Mod planı bulunamadı veya kullanılmış.");
  const auto events = emitter_->events();
  ASSERT_FALSE(events.empty());
  EXPECT_NE(events.back().find("zenvarlauncher://mods-progress"), std::string::npos);
  // Each file reports itself whole once its checksums match; the last report is the plan's total.
  std::set<std::string> whole;
  json last;
  for (const std::string& payload : emitter_->payloads("zenvarlauncher://mods-progress")) {
    last = json::parse(payload);
    EXPECT_EQ(last["profile_id"], id);
    // A file can report more than once, so the finished names go into a set and repeats don't
    // count.
    if (last["file_bytes"] == last["file_total"]) whole.insert(last["filename"].get<std::string>());
  }
  EXPECT_EQ(whole.size(), 3u);
  EXPECT_EQ(last["completed_bytes"], plan["total_bytes"]);
  // rfind with position 0 finds the prefix only at the very start, so this is a starts-with check.
  EXPECT_EQ(statuses_.front().rfind("Mod indiriliyor: ", 0), 0u);

  const json listed = ok("mods_list", {{"id", id}});
  EXPECT_EQ(listed["managed"].size(), 3u);
  // The project is now named by its id; GlwHud01 is the one planned above as glowworm-hud. Its
  // removal would take all three mods.
  EXPECT_EQ(ok("mods_removal_plan", {{"id", id}, {"project", "GlwHud01"}}).size(), 3u);
  ok("mods_set_enabled", {{"id", id}, {"project", "GlwHud01"}, {"enabled", false}});
  // Disabling keeps the file and adds a suffix to its name.
  EXPECT_TRUE(fs::exists(mods_dir() / "glowworm-hud-1.0.0.jar.disabled"));
  EXPECT_EQ(failure("mods_remove", {{"id", id}, {"project", "GlwHud01"}, {"removeDependencies", true}, {"confirmed", false}}),
            "Mod kaldırmak için açık onay gerekli.");
  // The project is still disabled here, so removal must also find the renamed file for the folder
  // to end up empty.
  ok("mods_remove", {{"id", id}, {"project", "GlwHud01"}, {"removeDependencies", true}, {"confirmed", true}});
  EXPECT_TRUE(job_outcomes_.back());
  EXPECT_TRUE(testing::folder_names(mods_dir()).empty());
}

TEST_F(ModCommandsTest, ReadingCommandsRefuseABusyLauncherAnUnknownProfileAndOneWithoutLoader) {
  // These arguments are valid by themselves, so the busy launcher is the only reason left for the
  // first refusal.
  const json plan_args = {{"id", fabric_.id.to_string()}, {"projects", {"lantern-lib"}}, {"versionId", nullptr}};
  state_.busy = true;
  EXPECT_EQ(failure("mods_plan", plan_args), "Önce devam eden işlemi veya oyunu kapatın.");
  state_.busy = false;
  EXPECT_EQ(failure("mods_list", {{"id", Uuid::random_v4().to_string()}}), "Profil bulunamadı.");
  // The second profile of the fixture's state is the one without a loader.
  EXPECT_EQ(failure("mods_list", {{"id", state_.profiles[1].id.to_string()}}),
            "Bu profil mod desteklemiyor; Fabric, Quilt, NeoForge veya Forge profili oluştur.");
  // The space makes the id invalid.
  EXPECT_EQ(failure("mods_plan", {{"id", fabric_.id.to_string()}, {"projects", {"bad id"}}, {"versionId", nullptr}}),
            "Modrinth kimliği geçersiz.");
}

TEST_F(ModCommandsTest, CurseForgeModIsPlannedAndInstalledAsAModJob) {
  // The tests that call CurseForge commands store a user key first.
  store_user_key(testing::kFakeCurseForgeKey);
  const std::string id = fabric_.id.to_string();
  const json plan = ok("curseforge_plan", {{"id", id}, {"project", 238002}, {"file", nullptr}});
  // CurseForge projects carry a cf- prefix in the plan, which tells them apart from Modrinth ids.
  EXPECT_EQ(plan["entries"][0]["project_id"], "cf-238002");
  ok("curseforge_install", {{"id", id}, {"planId", plan["id"]}, {"confirmed", true}});
  ASSERT_TRUE(job_outcomes_.back()) << job_outcomes_.back().error().text();
  // The plan was made for one project but leaves two files: the mod and the library it came with.
  EXPECT_EQ(testing::folder_names(mods_dir()),
            (std::vector<std::string>{"firefly-paths-cf-2.0.0.jar", "lantern-lib-cf-1.0.0.jar"}));

  // One status per file as its download starts; progress after every chunk, each file ending
  // whole and the last event at the plan's total.
  EXPECT_EQ(statuses_, (std::vector<std::string>{"CurseForge'dan indiriliyor: firefly-paths-cf-2.0.0.jar",
                                                 "CurseForge'dan indiriliyor: lantern-lib-cf-1.0.0.jar"}));
  const std::vector<std::string> payloads = emitter_->payloads("zenvarlauncher://mods-progress");
  // Stops here if there are too few events; the checks after the loop rely on both files having
  // reported.
  ASSERT_GE(payloads.size(), 2u);
  // Holds the previous event's total, so the loop proves that progress never runs backwards. After
  // the loop it is the final total.
  std::uint64_t completed = 0;
  std::map<std::string, json> last_of_file;
  for (const std::string& payload : payloads) {
    const json progress = json::parse(payload);
    EXPECT_EQ(progress["profile_id"], id);
    EXPECT_EQ(progress["total_bytes"], plan["total_bytes"]);
    EXPECT_GE(progress["completed_bytes"].get<std::uint64_t>(), completed);
    EXPECT_LE(progress["file_bytes"].get<std::uint64_t>(), progress["file_total"].get<std::uint64_t>());
    completed = progress["completed_bytes"].get<std::uint64_t>();
    // Later events overwrite earlier ones, leaving the last report of each file.
    last_of_file[progress["filename"].get<std::string>()] = progress;
  }
  ASSERT_EQ(last_of_file.size(), 2u);
  for (const auto& [name, progress] : last_of_file) EXPECT_EQ(progress["file_bytes"], progress["file_total"]) << name;
  EXPECT_EQ(completed, plan["total_bytes"].get<std::uint64_t>());
}

TEST_F(ModCommandsTest, IdsThatCannotNameAProjectAreRefusedBeforeAnythingIsAsked) {
  store_user_key(testing::kFakeCurseForgeKey);
  const std::string id = fabric_.id.to_string();
  struct Case {
    std::string command;
    json arguments;
    std::string_view text;
  };
  // Each case has one bad id and is otherwise well formed: a zero number, a path inside an id, or
  // an empty text. The removal is confirmed, so that missing consent can't be what refuses it.
  const Case cases[] = {
      {"curseforge_plan", {{"id", id}, {"project", 0}, {"file", nullptr}}, "CurseForge kimliği geçersiz."},
      {"curseforge_plan", {{"id", id}, {"project", 238002}, {"file", 0}}, "CurseForge kimliği geçersiz."},
      {"mods_plan", {{"id", id}, {"projects", {"lantern-lib"}}, {"versionId", "LnLb120F/../x"}}, "Modrinth kimliği geçersiz."},
      {"mods_remove", {{"id", id}, {"project", "../mods"}, {"removeDependencies", false}, {"confirmed", true}},
       "Modrinth kimliği geçersiz."},
      {"mods_set_enabled", {{"id", id}, {"project", ""}, {"enabled", false}}, "Modrinth kimliği geçersiz."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.arguments.dump());
    EXPECT_EQ(failure(c.command, c.arguments), c.text);
  }
  // The refusals came from the ids alone, before the server was asked.
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(job_outcomes_.empty());  // no job reached the core
}

TEST_F(ModCommandsTest, PerformancePackPreviewIsStoredForConsent) {
  // Null for mods means the default choice, which has three mods here. The empty list further down
  // is a choice of nothing and is refused.
  const json preview = ok("preview_performance_pack", {{"minecraftVersion", "1.21.1"}, {"mods", nullptr}});
  EXPECT_EQ(preview["mods"].size(), 3u);
  // The download address is kept out of the answer to the page.
  EXPECT_FALSE(preview["mods"][0].contains("url"));
  EXPECT_EQ(failure("preview_performance_pack", {{"minecraftVersion", "1.20.1"}, {"mods", nullptr}}),
            "Desteklenen bir Minecraft sürümü seçin.");
  EXPECT_EQ(failure("preview_performance_pack", {{"minecraftVersion", "1.21.1"}, {"mods", json::array()}}),
            "En az bir mod seçin.");
}

}  // namespace
}  // namespace zenvar

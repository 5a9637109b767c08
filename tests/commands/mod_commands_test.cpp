#include "commands/mod_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>

#include "../platforms/platform_fixture.h"
#include "commands/dispatch_fixture.h"
#include "commands/dispatcher.h"
#include "fake_services/mod_sets.h"
#include "mods/mod_plan_store.h"
#include "mods/performance_plan_store.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The dispatcher with both plan stores over a bare core queue that the test answers: snapshots
// with one Fabric profile, and mod jobs carried out at once on the test's thread as the core's
// job worker would.
class ModCommandsTest : public testing::PlatformFixture {
 protected:
  ModCommandsTest() {
    testing::serve_mod_sets(server_);
    fs::create_directories(data_);
    auto [service, queue] = make_core_queue();
    receiver_.emplace(std::move(queue));
    ManagedStates states;
    states.manage(std::move(service));
    states.manage(ModPlanStore{});
    states.manage(PerformancePlanStore{});
    states.manage(CurseForgeKeys{credentials_, ""});
    dispatcher_ = make_command_dispatcher(std::move(states), emitter_).value();
    fabric_ = profile("1.20.1", Loader::Fabric);
    state_.profiles = {fabric_, profile_with("1.20.1", Loader::Vanilla)};
    state_.versions = {ManifestVersion{.id = "1.21.1"}};
  }

  Profile profile_with(std::string version, Loader loader) const {
    Profile other = profile(std::move(version), loader);
    other.id = Uuid::random_v4();
    return other;
  }

  // Dispatches the command, answers every core request it sends, and gives its answer.
  testing::RecordedAnswer call(const std::string& command, const json& arguments) {
    const std::size_t before = answers_.answers().size();
    EXPECT_TRUE(dispatcher_->dispatch(testing::make_invocation(command, arguments.dump(), answers_.resolver())));
    for (;;) {
      if (answers_.answers().size() > before) return answers_.answers().back();
      auto received = receiver_->receive_for(std::chrono::milliseconds(20));
      auto* request = std::get_if<CoreRequest>(&received);
      if (request == nullptr) continue;
      if (auto* job = std::get_if<command::ModJob>(&request->command)) {
        const auto cancel = make_cancel_flag();
        job_outcomes_.push_back(job->job(data_, fabric_, cancel, [this](const std::string& text) { statuses_.push_back(text); }));
      }
      (void)std::move(request->reply).send(StateReply{.state = state_, .news = std::nullopt});
    }
  }

  json ok(const std::string& command, const json& arguments) {
    const testing::RecordedAnswer answer = call(command, arguments);
    EXPECT_TRUE(answer.succeeded) << command << ": " << answer.failure();
    return answer.succeeded ? json::parse(answer.json) : json();
  }

  std::string failure(const std::string& command, const json& arguments) {
    const testing::RecordedAnswer answer = call(command, arguments);
    EXPECT_FALSE(answer.succeeded) << command;
    return answer.failure();
  }

  fs::path mods_dir() const { return data_ / "instances" / fabric_.id.to_string() / "mods"; }

  testing::ScopedEnv data_dir_{"ZENVARLAUNCHER_DATA_DIR", data_.string()};
  std::optional<CoreQueueReceiver> receiver_;
  std::shared_ptr<testing::RecordingEmitter> emitter_ = std::make_shared<testing::RecordingEmitter>();
  std::unique_ptr<CommandDispatcher> dispatcher_;
  testing::AnswerBox answers_;
  AppState state_;
  Profile fabric_;
  std::vector<Status> job_outcomes_;
  std::vector<std::string> statuses_;
};

TEST_F(ModCommandsTest, PlanInstallListDisableAndRemoveThroughTheCommands) {
  const std::string id = fabric_.id.to_string();
  const json plan = ok("mods_plan", {{"id", id}, {"projects", {"glowworm-hud"}}, {"versionId", nullptr}});
  EXPECT_EQ(plan["entries"].size(), 3u);
  EXPECT_EQ(failure("mods_install", {{"id", id}, {"planId", plan["id"]}, {"confirmed", false}}),
            "Mod kurmak için açık kullanıcı onayı gerekli.");
  ok("mods_install", {{"id", id}, {"planId", plan["id"]}, {"confirmed", true}});
  ASSERT_EQ(job_outcomes_.size(), 1u);
  ASSERT_TRUE(job_outcomes_[0]) << job_outcomes_[0].error().text();
  EXPECT_EQ(failure("mods_install", {{"id", id}, {"planId", plan["id"]}, {"confirmed", true}}),
            "Mod planı bulunamadı veya kullanılmış.");
  const auto events = emitter_->events();
  ASSERT_FALSE(events.empty());
  EXPECT_NE(events.back().find("zenvarlauncher://mods-progress"), std::string::npos);

  const json listed = ok("mods_list", {{"id", id}});
  EXPECT_EQ(listed["managed"].size(), 3u);
  EXPECT_EQ(ok("mods_removal_plan", {{"id", id}, {"project", "GlwHud01"}}).size(), 3u);
  ok("mods_set_enabled", {{"id", id}, {"project", "GlwHud01"}, {"enabled", false}});
  EXPECT_TRUE(fs::exists(mods_dir() / "glowworm-hud-1.0.0.jar.disabled"));
  EXPECT_EQ(failure("mods_remove", {{"id", id}, {"project", "GlwHud01"}, {"removeDependencies", true}, {"confirmed", false}}),
            "Mod kaldırmak için açık onay gerekli.");
  ok("mods_remove", {{"id", id}, {"project", "GlwHud01"}, {"removeDependencies", true}, {"confirmed", true}});
  EXPECT_TRUE(job_outcomes_.back());
  EXPECT_TRUE(testing::PlatformFixture::folder_names(mods_dir()).empty());
}

TEST_F(ModCommandsTest, ReadingCommandsRefuseABusyLauncherAnUnknownProfileAndOneWithoutLoader) {
  const json plan_args = {{"id", fabric_.id.to_string()}, {"projects", {"lantern-lib"}}, {"versionId", nullptr}};
  state_.busy = true;
  EXPECT_EQ(failure("mods_plan", plan_args), "Önce devam eden işlemi veya oyunu kapatın.");
  state_.busy = false;
  EXPECT_EQ(failure("mods_list", {{"id", Uuid::random_v4().to_string()}}), "Profil bulunamadı.");
  EXPECT_EQ(failure("mods_list", {{"id", state_.profiles[1].id.to_string()}}),
            "Bu profil mod desteklemiyor; Fabric, Quilt, NeoForge veya Forge profili oluştur.");
  EXPECT_EQ(failure("mods_plan", {{"id", fabric_.id.to_string()}, {"projects", {"bad id"}}, {"versionId", nullptr}}),
            "Modrinth kimliği geçersiz.");
}

TEST_F(ModCommandsTest, CurseForgeModIsPlannedAndInstalledAsAModJob) {
  store_user_key(testing::kFakeCurseForgeKey);
  const std::string id = fabric_.id.to_string();
  const json plan = ok("curseforge_plan", {{"id", id}, {"project", 238002}, {"file", nullptr}});
  EXPECT_EQ(plan["entries"][0]["project_id"], "cf-238002");
  ok("curseforge_install", {{"id", id}, {"planId", plan["id"]}, {"confirmed", true}});
  ASSERT_TRUE(job_outcomes_.back()) << job_outcomes_.back().error().text();
  EXPECT_EQ(testing::PlatformFixture::folder_names(mods_dir()),
            (std::vector<std::string>{"firefly-paths-cf-2.0.0.jar", "lantern-lib-cf-1.0.0.jar"}));
}

TEST_F(ModCommandsTest, PerformancePackPreviewIsStoredForConsent) {
  const json preview = ok("preview_performance_pack", {{"minecraftVersion", "1.21.1"}, {"mods", nullptr}});
  EXPECT_EQ(preview["mods"].size(), 3u);
  EXPECT_FALSE(preview["mods"][0].contains("url"));
  EXPECT_EQ(failure("preview_performance_pack", {{"minecraftVersion", "1.20.1"}, {"mods", nullptr}}),
            "Desteklenen bir Minecraft sürümü seçin.");
  EXPECT_EQ(failure("preview_performance_pack", {{"minecraftVersion", "1.21.1"}, {"mods", json::array()}}),
            "En az bir mod seçin.");
}

}  // namespace
}  // namespace zenvar

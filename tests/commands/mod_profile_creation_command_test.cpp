/*
 * Runs mods_create_fabric_profile through the dispatcher and compares the command's answer with
 * the records the core ends up holding. The constructor prepares one official version and one
 * stable loader, so a selection that can be planned succeeds without further setup. Where a call
 * must have no effect, the fake server's request list is checked as well, because an unchanged
 * profile list alone would not show that the network was left alone.
 */
#include "commands/mod_profile_creation_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "../platforms/platform_fixture.h"
#include "commands/dispatch_fixture.h"
#include "core/test_app.h"
#include "mods/mod_plan_store.h"

namespace zenvar {
namespace {

using nlohmann::json;

// A real core over its own data folder, with the Fabric meta service and both platforms faked.
class CreateFabricProfileTest : public testing::PlatformFixture {
 protected:
  CreateFabricProfileTest() {
    core_.app().versions = {testing::official_version("1.20.1")};
    server_.on("meta.fabricmc.net", "/v2/versions/loader/1.20.1",
               testing::Answer{.body = R"([{"loader":{"version":"0.16.10","stable":true}}])"});
  }

  // Static, because it runs while core_ is still being initialized and so must not depend on the
  // fixture's own members.
  static ManagedStates plan_store() {
    ManagedStates states;
    states.manage(ModPlanStore{});
    return states;
  }

  static std::string arguments(std::vector<std::string> projects, const std::string& name = "Ateşböceği") {
    return json{{"name", name}, {"versionId", "1.20.1"}, {"projects", projects}}.dump();
  }

  testing::LoopFixture core_{std::nullopt, plan_store()};
};

TEST_F(CreateFabricProfileTest, CreatesTheProfileAndStoresItsFirstPlan) {
  const auto answer = core_.call("mods_create_fabric_profile", arguments({"firefly-paths"}), 2);
  ASSERT_TRUE(answer.succeeded) << answer.failure();
  const json plan = json::parse(answer.json);
  // An ASSERT, since the next line takes a reference to element 0, which an empty list does not
  // have.
  ASSERT_EQ(core_.app().records.profiles.size(), 1u);
  const Profile& made = core_.app().records.profiles[0];
  EXPECT_EQ(made.loader, Loader::Fabric);
  EXPECT_EQ(made.loader_version, "0.16.10");  // the stable default, since none was asked for
  EXPECT_EQ(made.appearance.icon, "builtin:profile-icon");
  EXPECT_EQ(plan["profile"], made.id.to_string());
  EXPECT_EQ(plan["mc"], "1.20.1");
  EXPECT_EQ(plan["entries"].size(), 2u);  // the mod and the library it needs
}

TEST_F(CreateFabricProfileTest, ABadSelectionCreatesNothing) {
  // One more than the limit of 32, while the empty list below is one less than the minimum of 1.
  // All 33 ids are equal, so the refusal also shows that repeated ids count towards the limit.
  std::vector<std::string> many(33, "lantern-lib");
  // In the third case a well-formed id stands before the one with a space, so the check has to go
  // past the first id to refuse it.
  for (const auto& [projects, text] : {std::pair{std::vector<std::string>{}, "1–32 mod seçin."},
                                       std::pair{many, "1–32 mod seçin."},
                                       std::pair{std::vector<std::string>{"lantern-lib", "firefly paths"},
                                                 "Modrinth kimliği geçersiz."}}) {
    const auto answer = core_.call_without_core("mods_create_fabric_profile", arguments(projects));
    EXPECT_EQ(answer.failure(), text);
  }
  // Checked after the loop, so one pair of expectations covers all three refusals.
  EXPECT_TRUE(core_.app().records.profiles.empty());
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(CreateFabricProfileTest, APlanThatFailsAfterTheProfileWasMadeLeavesTheProfileAndSaysSoByItsName) {
  const auto answer = core_.call("mods_create_fabric_profile", arguments({"moss-tones"}), 2);
  // The failed plan does not undo the profile, so the user can plan again for the same one.
  ASSERT_EQ(core_.app().records.profiles.size(), 1u);
  EXPECT_EQ(core_.app().records.profiles[0].name, "Ateşböceği");
  EXPECT_EQ(answer.failure(),
            "Fabric profili oluşturuldu (Ateşböceği), ancak mod planı hazırlanamadı: Yalnızca mod projeleri kurulabilir. Hiçbir mod indirilmedi; aynı "
                "profil için tekrar plan oluşturabilirsiniz.");
}

}  // namespace
}  // namespace zenvar

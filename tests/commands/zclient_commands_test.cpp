/*
 * Drives the ZClient commands through the loop fixture and checks their answers, none of which may
 * need the core. Within a test, calls share one data folder, so later answers show what earlier
 * calls stored. Refused calls are followed by a look at the stored state or tried with several
 * arguments, to show that they change nothing or that the version decides.
 */
#include "commands/zclient_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/dispatch_fixture.h"

namespace zenvar {
namespace {

using testing::LoopFixture;

TEST(ZClientCommands, EditionsAndTheirSelection) {
  LoopFixture core;
  const auto listed = core.call_without_core("zclient_versions");
  ASSERT_TRUE(listed.succeeded) << listed.json;
  const auto editions = nlohmann::json::parse(listed.json);
  ASSERT_EQ(editions.size(), 7U);
  // The 88 characters are exactly the first entry with its opening bracket and trailing comma.
  // With no state file yet, the ready edition is already the selected one.
  EXPECT_EQ(listed.json.substr(0, 88),
            R"([{"minecraft":"26.3","ready":true,"installed":false,"selected":true,"performance":null},)");

  EXPECT_EQ(core.call_without_core("zclient_select_version", R"({"version":"26.2"})").failure(),
            "ZClient 26.2 henüz hazır değil.");
  // Neither listing the editions nor the refused selection may create the state file.
  EXPECT_FALSE(std::filesystem::exists(core.data / "zclient.json"));
  const auto selected = core.call_without_core("zclient_select_version", R"({"version":"26.3"})");
  ASSERT_TRUE(selected.succeeded) << selected.json;
  // Choosing the edition that is already selected succeeds and leaves the list as it was.
  EXPECT_EQ(selected.json, listed.json);
  EXPECT_TRUE(core.call_without_core("zclient_select_version", "{}").failure().find("version") != std::string::npos);
}

TEST(ZClientCommands, TheNoticeFlagIsKeptInTheStateFile) {
  LoopFixture core;
  // The answer is the hidden flag itself, so it starts as false and turns true once the notice is
  // hidden.
  EXPECT_EQ(core.call_without_core("zclient_performance_notice").json, "false");
  EXPECT_EQ(core.call_without_core("zclient_performance_hide", R"({"hidden":true})").json, "null");
  EXPECT_EQ(core.call_without_core("zclient_performance_notice").json, "true");
  EXPECT_EQ(core.call_without_core("zclient_performance_hide", R"({"hidden":false})").json, "null");
  EXPECT_EQ(core.call_without_core("zclient_performance_notice").json, "false");
  const auto missing = core.call_without_core("zclient_performance_hide", "{}");
  // A missing `hidden` has to be refused, not taken as a default value.
  EXPECT_FALSE(missing.succeeded);
  EXPECT_EQ(core.call_without_core("zclient_performance_notice").json, "false") << "nothing changed";
}

TEST(ZClientCommands, PerformanceDeclinedForTheReadyEditionAndRefusedForOthers) {
  LoopFixture core;
  const auto declined = core.call_without_core("zclient_performance", R"({"version":"26.3","install":false})");
  ASSERT_TRUE(declined.succeeded) << declined.json;
  // The ready edition is the first entry; declining moves its `performance` from null to
  // "declined".
  EXPECT_EQ(nlohmann::json::parse(declined.json)[0]["performance"], "declined");
  // One version is listed but not ready and the other is unknown. They are refused alike, whether
  // `install` is true or false.
  for (const char* arguments : {R"({"version":"26.2","install":true})", R"({"version":"x","install":false})"}) {
    EXPECT_EQ(core.call_without_core("zclient_performance", arguments).failure(),
              "ZClient bu Minecraft sürümü için hazır değil.")
        << arguments;
  }
  // Even for the ready edition the choice has to be given explicitly.
  EXPECT_FALSE(core.call_without_core("zclient_performance", R"({"version":"26.3"})").succeeded);
}

}  // namespace
}  // namespace zenvar

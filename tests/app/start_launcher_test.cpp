#include "app/start_launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "community/presence_state.h"
#include "community/server_store.h"
#include "core/app.h"
#include "core/core_queue.h"
#include "core/fake_neighbours.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

TEST(StartInterface, StartupUiWinsUnlessAbsentOrLast) {
  struct Case {
    std::optional<std::string> startup_ui;
    std::string ui_mode;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, "launcher", "launcher"},
      {std::nullopt, "zclient", "zclient"},
      {"last", "zclient", "zclient"},
      {"last", "launcher", "launcher"},
      {"zclient", "launcher", "zclient"},
      {"launcher", "zclient", "launcher"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startup_ui.value_or("(absent)") + " / " + c.ui_mode);
    Preferences preferences;
    preferences.startup_ui = c.startup_ui;
    preferences.ui_mode = c.ui_mode;
    EXPECT_EQ(start_interface(preferences), c.expected);
  }
}

class SilentWindow : public EventEmitter {
 public:
  void emit(std::string_view, std::string) override {}
};

struct SetupCase {
  std::optional<std::string> appearance;  // appearance.json, none when missing
  bool zclient_interface;
  std::string presence_language;
};

// Set-up reads the data folder the environment names, and the core it starts runs on that
// same folder: it answers requests and holds the folder's single-instance lock.
TEST(SetupApp, SetsTheStartInterfaceAndStartsTheCoreOnTheDataFolder) {
  const SetupCase cases[] = {
      {std::nullopt, false, "en"},
      {R"({"ui_mode":"zclient","discord_language":"de"})", true, "de"},
      {R"({"ui_mode":"zclient","startup_ui":"launcher"})", false, "en"},
      // A refused file gives the defaults.
      {R"({"ui_mode":"zclient","startup_ui":"bogus","discord_language":"de"})", false, "en"},
      {"{", false, "en"},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.appearance.value_or("(no file)"));
    const testing::TempDir temp;
    const std::filesystem::path data_dir = temp / "data";
    const testing::ScopedEnv environment("ZENVARLAUNCHER_DATA_DIR", data_dir.string());
    if (c.appearance) testing::write_file(data_dir / "appearance.json", *c.appearance);
    ZCLIENT_INTERFACE = !c.zclient_interface;
    set_presence_language("ru");

    auto states = setup_app(std::make_shared<SilentWindow>(), std::make_shared<testing::FakeNeighbours>());
    ASSERT_TRUE(states) << states.error().text();
    EXPECT_EQ(ZCLIENT_INTERFACE.load(), c.zclient_interface);
    EXPECT_EQ(process_presence().language(), c.presence_language);
    EXPECT_NE(states->find<ServerStore>(), nullptr);

    const CoreService* core = states->find<CoreService>();
    ASSERT_NE(core, nullptr);
    const auto reply = core_request_blocking(*core, command::Snapshot{});
    ASSERT_TRUE(reply) << reply.error();
    const auto second = lock_instance(data_dir);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().reason, InstanceLockFailure::Reason::OtherLauncher);
    EXPECT_EQ(second.error().text, kInstanceLockedText);
    // The lock's holder published its bridge before the core answered.
    EXPECT_TRUE(std::filesystem::exists(data_dir / "zclient" / "game" / "bridge.json"));
  }
}

// A second launcher on a data folder that another one holds leaves that one's bridge alone.
TEST(SetupApp, ALauncherRefusedTheDataFolderStartsNoBridge) {
  const testing::TempDir temp;
  const std::filesystem::path data_dir = temp / "data";
  const testing::ScopedEnv environment("ZENVARLAUNCHER_DATA_DIR", data_dir.string());
  const auto first = lock_instance(data_dir);
  ASSERT_TRUE(first) << first.error().text;
  const std::filesystem::path bridge_file = data_dir / "zclient" / "game" / "bridge.json";
  const std::string published = R"({"port":4242,"token":"the first launcher's"})";
  testing::write_file(bridge_file, published);

  auto states = setup_app(std::make_shared<SilentWindow>(), std::make_shared<testing::FakeNeighbours>());
  ASSERT_TRUE(states) << states.error().text();
  const auto reply = core_request_blocking(*states->find<CoreService>(), command::Snapshot{});
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->state.status, kInstanceLockedText);
  EXPECT_EQ(testing::read_file_text(bridge_file), published);
}

// The program's end, however it comes (the window closed, asked from outside, its display gone),
// takes the launcher's bridge.json away, so that its token never outlives the launcher on disk,
// and ends the process with the code it is given; the data folder's lock goes with the process.
TEST(EndProgram, TakesTheBridgeFileAwayAndEndsWithTheCode) {
  // Forked where it stands, with the data folder made here: nothing else runs in this process yet.
  GTEST_FLAG_SET(death_test_style, "fast");
  const testing::TempDir temp;
  const std::filesystem::path data_dir = temp / "data";
  const testing::ScopedEnv environment("ZENVARLAUNCHER_DATA_DIR", data_dir.string());
  const std::filesystem::path bridge_file = data_dir / "zclient" / "game" / "bridge.json";
  EXPECT_EXIT(
      {
        auto states = setup_app(std::make_shared<SilentWindow>(), std::make_shared<testing::FakeNeighbours>());
        // The lock's holder publishes its bridge before its core answers.
        if (!states || !core_request_blocking(*states->find<CoreService>(), command::Snapshot{})) std::_Exit(2);
        if (!std::filesystem::exists(bridge_file)) std::_Exit(3);
        end_program(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_FALSE(std::filesystem::exists(bridge_file));
  EXPECT_TRUE(lock_instance(data_dir));
}

}  // namespace
}  // namespace zenvar

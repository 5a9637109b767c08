/*
 * Checks the edition choices kept in zclient.json under a data folder, and the file checks that go
 * with them. Each test starts from an empty temporary folder, sets up jars or state by hand, and
 * reads the outcome back through the list, selection and status functions. The installed and
 * performance answers follow the files on disk at each call, so adding or removing a jar between
 * two calls changes the result.
 */
#include "zclient/edition_choice.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "profiles/profile_folders.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::TempDir;
using testing::write_file;

void mark_edition_installed(const std::filesystem::path& data, const std::string& version) {
  write_file(data / "minecraft" / "versions" / version / (version + ".jar"), "client");
  write_file(data / "zclient" / "game" / "mods" / "ZClient.jar", "mod");
}

TEST(ZClientEditions, EmptyDataFolderListsEveryEditionWithTheDefaultSelected) {
  const TempDir data;
  const auto list = list_zclient_editions(data.path());
  ASSERT_EQ(list.size(), zclient_editions.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].minecraft, zclient_editions[i].minecraft);
    EXPECT_EQ(list[i].ready, zclient_editions[i].ready);
    // With no recorded choice the first entry of zclient_editions is the selected one.
    EXPECT_EQ(list[i].selected, i == 0);
    EXPECT_FALSE(list[i].installed);
    EXPECT_FALSE(list[i].performance);
  }
  EXPECT_EQ(serialize_edition_list({list[0]}),
            R"([{"minecraft":"26.3","ready":true,"installed":false,"selected":true,"performance":null}])");
}

TEST(ZClientEditions, SelectionAcceptsOnlyReadyEditionsAndWritesTheWholeState) {
  const TempDir data;
  struct Case {
    std::string version;
    std::string error;
  };
  // 26.2 is known but not ready, 1.19 is not known, and " 26.3" with its leading space counts as
  // unknown because the text is not trimmed.
  for (const Case& c : std::vector<Case>{{"26.2", "ZClient 26.2 henüz hazır değil."},
                                         {"1.19", "ZClient bu Minecraft sürümünü desteklemiyor."},
                                         {" 26.3", "ZClient bu Minecraft sürümünü desteklemiyor."}}) {
    const Status selected = select_zclient_version(data.path(), c.version);
    ASSERT_FALSE(selected) << c.version;
    EXPECT_EQ(selected.error().text(), c.error);
    EXPECT_FALSE(std::filesystem::exists(data / "zclient.json")) << c.version;
  }
  ASSERT_TRUE(select_zclient_version(data.path(), "26.3"));
  // The choice is the only thing set, yet the unset keys are written out too, as null, false or
  // empty objects.
  EXPECT_EQ(testing::read_file_text(data / "zclient.json"),
            R"({"profile":null,"loader":null,"minecraft":"26.3","performance":{},"performance_revision":{},)"
            R"("performance_notice_hidden":false})");
}

TEST(ZClientEditions, ARecordedEditionThatIsNotReadyOrUnreadableStateGivesTheDefault) {
  const TempDir data;
  for (const std::string text : {R"({"minecraft":"1.20.1"})", "not json", R"({"minecraft":"26.3","minecraft":"26.3"})"}) {
    write_file(data / "zclient.json", text);
    EXPECT_EQ(zclient_selected_version(data.path()).minecraft, "26.3") << text;
  }
}

TEST(ZClientEditions, InstalledNeedsTheClientJarAndTheModJar) {
  const TempDir data;
  write_file(data / "minecraft" / "versions" / "26.3" / "26.3.jar", "client");
  EXPECT_FALSE(list_zclient_editions(data.path())[0].installed);
  mark_edition_installed(data.path(), "26.3");
  EXPECT_TRUE(list_zclient_editions(data.path())[0].installed);
  // The client jar as a folder does not count.
  std::filesystem::remove(data / "minecraft" / "versions" / "26.3" / "26.3.jar");
  // The mod jar is still there, so the folder in the client jar's place is the only cause of the
  // result below.
  std::filesystem::create_directories(data / "minecraft" / "versions" / "26.3" / "26.3.jar");
  EXPECT_FALSE(list_zclient_editions(data.path())[0].installed);
}

TEST(ZClientEditions, PerformanceStatusFollowsDecisionRevisionAndRequiredJars) {
  const TempDir data;
  const auto folder = zclient_performance_dir(data.path(), "26.3");
  ClientModState state;
  EXPECT_FALSE(zclient_performance_status(data.path(), state, "26.3"));

  state.performance["26.3"] = InstallDecision::Declined;
  // A refusal needs neither jars nor a revision to stand.
  EXPECT_EQ(zclient_performance_status(data.path(), state, "26.3"), InstallDecision::Declined);

  state.performance["26.3"] = InstallDecision::Installed;
  // Both required jars are put in place below, so revision 1 alone hides the decision; with 2 the
  // same files count.
  state.performance_revision["26.3"] = 1;
  write_file(folder / "ZenvarPerf-sodium.jar", "s");
  write_file(folder / "ZenvarPerf-lithium.jar", "l");
  EXPECT_FALSE(zclient_performance_status(data.path(), state, "26.3")) << "an older revision";

  state.performance_revision["26.3"] = 2;
  EXPECT_EQ(zclient_performance_status(data.path(), state, "26.3"), InstallDecision::Installed)
      << "optional jars are not needed";
  // One required jar less and the status is empty again, though the recorded decision still says
  // Installed.
  std::filesystem::remove(folder / "ZenvarPerf-lithium.jar");
  EXPECT_FALSE(zclient_performance_status(data.path(), state, "26.3"));
}

TEST(ZClientEditions, NoticeFlagAndLinkedProfileKeepTheOtherKeys) {
  const TempDir data;
  write_file(data / "zclient.json", R"({"loader":"0.16.14","profile":"5a434c49-454e-5400-8000-000000000001"})");
  EXPECT_FALSE(zclient_notice_hidden(data.path()));
  EXPECT_FALSE(zclient_linked_profile(data.path())) << "the client mod's own profile is never a linked one";
  // The flag is merged into the existing state: the loader read back below is not passed in here.
  ASSERT_TRUE(set_zclient_notice_hidden(data.path(), true));
  EXPECT_TRUE(zclient_notice_hidden(data.path()));
  EXPECT_EQ(read_zclient_state(data.path()).loader, "0.16.14");

  write_file(data / "zclient.json", R"({"profile":"0f8fad5b-d9cb-469f-a165-70867728950e"})");
  EXPECT_EQ(zclient_linked_profile(data.path()), Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e"));
}

TEST(ZClientEditions, ChangesFromManyThreadsAreNotLost) {
  const TempDir data;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // i is copied because the loop changes it while the threads run.
    threads.emplace_back([&, i] {
      for (int j = 0; j < 10; ++j) {
        ASSERT_TRUE(update_zclient_state(data.path(), [&](ClientModState& state) {
          // 8 threads with 10 keys each, from 0.0 to 7.9, give 80 distinct entries. If two updates
          // started from the same old state, the later write would drop the other's key and the
          // count would fall below 80.
          state.performance_revision[std::to_string(i) + "." + std::to_string(j)] = 2;
        }));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(read_zclient_state(data.path()).performance_revision.size(), 80U);
}

}  // namespace
}  // namespace zenvar

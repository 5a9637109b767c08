/*
 * Checks the loader commands against a core that the test plays itself: a command is dispatched,
 * its snapshot request is answered with a prepared AppState, and the answer is compared as text.
 * Loader lists come from a fake HTTPS server, whose request count shows when nothing was fetched.
 * Installation statuses are read from a temporary data folder named through the environment.
 */
#include "commands/loader_commands.h"

#include <gtest/gtest.h>

#include "commands/dispatch_fixture.h"
#include "records/snapshot.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

using testing::QueueFixture;

// Answers the one snapshot request the command sends with this state.
void answer_snapshot(QueueFixture& core, AppState state) {
  // Call this only after dispatching: the command's request must be on its way, and the command
  // can't answer until this reply is sent.
  CoreRequest request = core.take_request();
  ASSERT_TRUE(std::holds_alternative<command::Snapshot>(request.command));
  (void)std::move(request.reply).send(StateReply{std::move(state), std::nullopt});
}

TEST(LoaderCommands, TheLoaderListIsAskedOnlyForAnOfficialVersion) {
  testing::FakeHttpsServer server;
  const testing::ScopedHttpTestHooks hooks(server);
  // The Quilt list has no stable flag and puts the older version first. The expected reply turns
  // the order round, marks the beta unstable and still chooses 0.27.1 as the default.
  server.on("meta.quiltmc.org", "/v3/versions/loader/1.21.4",
            testing::Answer{.body = R"([{"loader":{"version":"0.27.1"}},{"loader":{"version":"0.28.0-beta.1"}}])"});
  server.on("meta.fabricmc.net", "/v2/versions/loader/1.21.4",
            testing::Answer{.body = R"([{"loader":{"version":"0.16.10","stable":true}}])"});
  AppState state;
  // The only official version, so 1.21.5 below is refused.
  state.versions = {{"1.21.4", "u", "s", "release"}};
  struct Case {
    std::string arguments;
    bool succeeds;
    std::string answer;  // the JSON, or the failure's message
  };
  // A null loader is answered from the Fabric list.
  const Case cases[] = {
      {R"({"minecraftVersion":"1.21.4","loader":"Quilt"})", true,
       R"({"versions":[{"version":"0.28.0-beta.1","stable":false},{"version":"0.27.1","stable":true}],)"
       R"("default_version":"0.27.1"})"},
      {R"({"minecraftVersion":"1.21.4","loader":null})", true,
       R"({"versions":[{"version":"0.16.10","stable":true}],"default_version":"0.16.10"})"},
      {R"({"minecraftVersion":"1.21.5","loader":"Quilt"})", false, "Desteklenen bir Minecraft sürümü seçin."},
      {R"({"minecraftVersion":"1.21.4","loader":"None"})", false, "Vanilla için yükleyici sürümü yoktur."},
  };
  QueueFixture core;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].arguments);
    core.dispatch("list_loader_versions", cases[i].arguments);
    answer_snapshot(core, state);
    // Answers pile up in one box, so case i is found at place i.
    const auto answer = core.answers.wait_for(i + 1)[i];
    EXPECT_EQ(answer.succeeded, cases[i].succeeds);
    EXPECT_EQ(answer.succeeded ? answer.json : answer.failure(), cases[i].answer);
  }
  // One fetch for each of the two successes; the refused version and the None loader cost none.
  EXPECT_EQ(server.requests().size(), 2u);

  // Records that failed to load answer their status text before anything is fetched.
  state.load_failed = true;
  state.status = "Kayıtlar okunamadı.";
  core.dispatch("list_loader_versions", R"({"minecraftVersion":"1.21.4"})");
  answer_snapshot(core, state);
  // The fifth answer, after the four cases. The version is official and would otherwise be looked
  // up, so the failure comes from load_failed alone.
  EXPECT_EQ(core.answers.wait_for(5)[4].failure(), "Kayıtlar okunamadı.");
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST(LoaderCommands, EachCustomProfileGetsItsInstallationStatus) {
  testing::TempDir dir;
  // Set before the dispatch, so that the command looks in the folder where the synthetic version
  // is written.
  const testing::ScopedEnv data_dir("ZENVARLAUNCHER_DATA_DIR", dir.path().string());
  const testing::SyntheticVersion version;
  version.write_installed(dir.path());
  Profile installed;
  installed.id = *Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
  installed.version = version.id();
  // Copied from the installed profile, then given its own id and a version that was never written
  // to the folder.
  Profile missing = installed;
  missing.id = *Uuid::parse("1f8fad5b-d9cb-469f-a165-70867728950e");
  missing.version = "1.19";
  AppState state;
  state.profiles = {installed, missing};
  state.versions = {version.manifest_entry()};

  QueueFixture core;
  core.dispatch("profile_statuses");
  answer_snapshot(core, state);
  EXPECT_EQ(core.answers.wait().json,
            R"({"0f8fad5b-d9cb-469f-a165-70867728950e":"installed","1f8fad5b-d9cb-469f-a165-70867728950e":"not_installed"})");
  core.dispatch("profile_statuses");
  // A state without profiles gives an empty object, not null or a failure.
  answer_snapshot(core, AppState{});
  EXPECT_EQ(core.answers.wait_for(2)[1].json, "{}");
}

}  // namespace
}  // namespace zenvar

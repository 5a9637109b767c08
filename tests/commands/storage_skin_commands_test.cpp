/*
 * Checks the storage report and the skin lookup through the JSON answers a page would get. For the
 * report, the test plays the core: it dispatches the command, takes the request for a snapshot,
 * sends one back and reads the answer measured from files in a temporary data folder. The skin
 * lookup runs against a fake HTTPS server and must finish without asking the core. Both are
 * compared down to the order of entries or the exact error text where that matters to the page.
 */
#include "commands/storage_skin_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/dispatch_fixture.h"
#include "fake_services/account_services.h"
#include "support/fake_https_server.h"
#include "support/test_images.h"

namespace zenvar {
namespace {

using testing::LoopFixture;
using testing::QueueFixture;

// Each profile gets a random id, and the folders the tests write are named by that id, so two
// profiles cannot share files by accident.
Profile storage_profile(std::string name, ProfileKind kind = ProfileKind::Custom) {
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.name = std::move(name);
  profile.kind = kind;
  profile.version = "1.21.4";
  return profile;
}

// The storage report of the snapshot the test gives the core, as the page receives it.
nlohmann::ordered_json storage_answer(const StateReply& snapshot) {
  // The order is fixed: the command's request has to be taken and answered before the wait,
  // because the command cannot finish without the snapshot.
  QueueFixture fixture;
  fixture.dispatch("storage_usage");
  CoreRequest request = fixture.take_request();
  EXPECT_TRUE(std::holds_alternative<command::Snapshot>(request.command));
  static_cast<void>(std::move(request.reply).send(snapshot));
  const auto answer = fixture.answers.wait();
  EXPECT_TRUE(answer.succeeded) << answer.json;
  // Ordered parsing keeps the keys as they were sent, which lets the caller compare dumped text
  // including key order.
  return nlohmann::ordered_json::parse(answer.json);
}

TEST(StorageUsageCommand, MeasuresTheDataFolderThenTheCustomProfilesAndTheQuickOne) {
  const testing::TempDir data;
  // The variable points the command at the temporary folder, so it has to be set before the first
  // report is asked for.
  const testing::ScopedEnv data_dir("ZENVARLAUNCHER_DATA_DIR", data.path().string());
  StateReply snapshot;
  snapshot.state.profiles = {storage_profile("Klasörsüz"), storage_profile("Büyük")};
  snapshot.state.quick_profile = storage_profile("Hızlı", ProfileKind::Quick);
  // This reference points into the vector, so no profile may be added to or removed from the list
  // while it is in use.
  const Profile& big = snapshot.state.profiles[1];
  testing::write_file(data / "instances" / big.id.to_string() / "saves" / "level.dat", std::string(3000, 'x'));
  testing::write_file(data / "runtimes" / "17" / "release", std::string(100, 'r'));
  testing::write_file(data / "settings.json", "{}");
  // Two settings backups of the big profile, and a file beside them that is none.
  const std::filesystem::path backups = data / "backups" / big.id.to_string();
  testing::write_file(backups / ("20240101000000-" + Uuid::random_v4().to_string() + ".zip"), "z");
  testing::write_file(backups / ("20240102000000-" + Uuid::random_v4().to_string() + ".zip"), "z");
  testing::write_file(backups / "notes.txt", "n");

  const nlohmann::ordered_json report = storage_answer(snapshot);
  // The total is 3000 for the save, 100 for the runtime, 2 for the settings file and 3 for the
  // one-byte files under backups.
  EXPECT_EQ(report["total"], 3105);
  EXPECT_EQ(report["categories"].dump(),
            R"([{"key":"profiles","bytes":3000},{"key":"assets","bytes":0},{"key":"libraries","bytes":0},)"
            R"({"key":"versions","bytes":0},{"key":"java","bytes":100},{"key":"backups","bytes":3},)"
            R"({"key":"other","bytes":2}])");
  // The big profile is second in the snapshot but first in the report, because entries are sorted
  // by size, largest first.
  ASSERT_EQ(report["profiles"].size(), 3u);
  EXPECT_EQ(report["profiles"][0]["id"], big.id.to_string());
  EXPECT_EQ(report["profiles"][0]["folders"][0].dump(), R"({"key":"saves","bytes":3000})");
  // The note beside the two archives adds its byte to the backups category above but is not
  // counted as a backup.
  EXPECT_EQ(report["profiles"][0]["backups"], 2);
  // Equal sizes keep the launcher's order, the Quick profile after the custom ones.
  EXPECT_EQ(report["profiles"][1]["name"], "Klasörsüz");
  EXPECT_EQ(report["profiles"][1]["bytes"], 0);
  // This profile has no folder on disk, yet its nine folder entries are still listed.
  EXPECT_EQ(report["profiles"][1]["folders"].size(), 9u);
  EXPECT_EQ(report["profiles"][1]["backups"], 0);
  EXPECT_EQ(report["profiles"][2]["name"], "Hızlı");

  // A backup folder that cannot be looked at (here a link to itself) gives no count: no proof
  // that there is no backup, so the restore stays offered and says why it fails.
  const std::filesystem::path looped = data / "backups" / snapshot.state.quick_profile->id.to_string();
  // The link's target is its own file name, so following it never reaches a folder and the lookup
  // fails instead of finding nothing.
  std::filesystem::create_symlink(looped.filename(), looped);
  const nlohmann::ordered_json unreadable = storage_answer(snapshot);
  EXPECT_EQ(unreadable["profiles"][2]["name"], "Hızlı");
  EXPECT_TRUE(unreadable["profiles"][2]["backups"].is_null());
  // One unreadable backup folder must not spoil the count of another profile.
  EXPECT_EQ(unreadable["profiles"][0]["backups"], 2);

  // With no Quick profile the report holds the two custom ones alone.
  snapshot.state.quick_profile.reset();
  EXPECT_EQ(storage_answer(snapshot)["profiles"].size(), 2u);
}

// The text given to the fixture stands for a load that failed; the command has to answer with it
// instead of measuring anything.
TEST(StorageUsageCommand, AFailedLoadOfTheRecordsAnswersItsStatus) {
  LoopFixture core("Veri klasörü hazırlanamadı");
  const auto answer = core.call("storage_usage");
  EXPECT_FALSE(answer.succeeded);
  EXPECT_TRUE(answer.failure().starts_with("Veri klasörü hazırlanamadı")) << answer.failure();
}

TEST(PlayerSkinCommand, AnswersTheSkinNullOrTheLookupsTextWithoutTheCore) {
  LoopFixture core;
  testing::FakeHttpsServer server;
  const testing::ScopedHttpTestHooks hooks(server);
  // The fake player owns a generated 64 by 64 image, which is what the lookup of Alex returns
  // below.
  const testing::FakeAccountServices accounts(server, testing::FakePlayer{.skin = testing::encode_png(64, 64)});

  const auto skin = core.call_without_core("player_skin", R"({"name":"Alex","uuid":null})");
  ASSERT_TRUE(skin.succeeded) << skin.json;
  const nlohmann::json answer = nlohmann::json::parse(skin.json);
  EXPECT_TRUE(answer["data_url"].get<std::string>().starts_with("data:image/png;base64,iVBORw0KGgo"));
  EXPECT_EQ(answer["slim"], false);
  // The stored file carries the name in lower case: Alex is kept under `name-alex.json`.
  EXPECT_TRUE(std::filesystem::exists(core.data / "skins" / "name-alex.json"));

  // An unknown player is answered with null, not with an error text, and leaving `uuid` out is
  // accepted just as the null above was.
  EXPECT_EQ(core.call_without_core("player_skin", R"({"name":"Nobody"})").json, "null");
  // A valid uuid decides; the name is not looked at.
  EXPECT_EQ(core.call_without_core("player_skin", R"({"name":"-","uuid":"853c80ef-3c37-49fd-aa49-938b674adae6"})").json,
            skin.json);
  EXPECT_EQ(core.call_without_core("player_skin", R"({"name":"a-b"})").failure(), "Geçersiz oyuncu adı.");
  // `name` is required even when a uuid is given, so its absence is what gets reported.
  EXPECT_EQ(core.call_without_core("player_skin", R"({"uuid":"853c80ef3c3749fdaa49938b674adae6"})").failure(),
            "invalid args `name` for command `player_skin`: command player_skin missing required key name");
  EXPECT_TRUE(core.call_without_core("player_skin", R"({"name":"Alex","uuid":5})")
                  .failure()
                  .starts_with("invalid args `uuid` for command `player_skin`: "));
}

}  // namespace
}  // namespace zenvar

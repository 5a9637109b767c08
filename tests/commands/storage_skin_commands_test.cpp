#include "commands/storage_skin_commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "fake_services/account_services.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

namespace zenvar {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

Profile profile_named(std::string name, ProfileKind kind = ProfileKind::Custom) {
  Profile profile;
  profile.id = Uuid::random_v4();
  profile.name = std::move(name);
  profile.kind = kind;
  profile.version = "1.21.4";
  return profile;
}

// A core that answers one request with the reply, on a thread of its own.
class OneAnswerCore {
 public:
  explicit OneAnswerCore(CoreResult reply) {
    auto [service, receiver] = make_core_queue();
    service_.emplace(std::move(service));
    thread_ = std::thread([receiver = std::move(receiver), reply = std::move(reply)]() mutable {
      while (true) {
        auto received = receiver.receive_for(std::chrono::milliseconds(30));
        if (auto* request = std::get_if<CoreRequest>(&received)) {
          EXPECT_TRUE(std::holds_alternative<command::Snapshot>(request->command));
          static_cast<void>(std::move(request->reply).send(std::move(reply)));
          return;
        }
      }
    });
  }
  ~OneAnswerCore() { thread_.join(); }
  const CoreService& service() const { return *service_; }

 private:
  std::optional<CoreService> service_;
  std::thread thread_;
};

TEST(StorageProfiles, TheCustomProfilesThenTheQuickOne) {
  StateReply reply;
  reply.state.profiles = {profile_named("B"), profile_named("A")};
  reply.state.quick_profile = profile_named("Quick", ProfileKind::Quick);
  const OneAnswerCore core(reply);
  const auto profiles = storage_profiles(core.service());
  ASSERT_TRUE(profiles) << profiles.error().text();
  EXPECT_EQ(*profiles, (std::vector<Profile>{reply.state.profiles[0], reply.state.profiles[1], *reply.state.quick_profile}));

  reply.state.quick_profile.reset();
  const OneAnswerCore without_quick(reply);
  EXPECT_EQ(storage_profiles(without_quick.service())->size(), 2u);
}

TEST(StorageProfiles, NothingIsScannedAfterAFailedLoadOrWithoutACore) {
  StateReply failed;
  failed.state.load_failed = true;
  failed.state.status = "ZenvarLauncher bu veri klasörüyle zaten açık. Diğer pencereyi kapatın.";
  failed.state.profiles = {profile_named("A")};
  const OneAnswerCore core(failed);
  EXPECT_EQ(storage_profiles(core.service()).error().text(), failed.state.status);

  auto [service, receiver] = make_core_queue();
  { CoreQueueReceiver gone = std::move(receiver); }
  EXPECT_EQ(storage_profiles(service).error().text(), "Çekirdek kapalı.");
}

TEST(StorageUsageReport, MeasuresTheDataFolderAndEachGameFolder) {
  const TempDir data;
  const ScopedEnv data_dir("ZENVARLAUNCHER_DATA_DIR", data.path().string());
  const Profile big = profile_named("Büyük");
  const Profile missing = profile_named("Klasörsüz");
  testing::write_file(data / "instances" / big.id.to_string() / "saves" / "level.dat", std::string(3000, 'x'));
  testing::write_file(data / "runtimes" / "17" / "release", std::string(100, 'r'));
  testing::write_file(data / "settings.json", "{}");

  const nlohmann::ordered_json report = nlohmann::ordered_json::parse(storage_usage_report({missing, big}));
  EXPECT_EQ(report["total"], 3102);
  EXPECT_EQ(report["categories"].dump(),
            R"([{"key":"profiles","bytes":3000},{"key":"assets","bytes":0},{"key":"libraries","bytes":0},)"
            R"({"key":"versions","bytes":0},{"key":"java","bytes":100},{"key":"backups","bytes":0},)"
            R"({"key":"other","bytes":2}])");
  ASSERT_EQ(report["profiles"].size(), 2u);
  EXPECT_EQ(report["profiles"][0]["id"], big.id.to_string());
  EXPECT_EQ(report["profiles"][0]["folders"][0].dump(), R"({"key":"saves","bytes":3000})");
  EXPECT_EQ(report["profiles"][1]["name"], "Klasörsüz");
  EXPECT_EQ(report["profiles"][1]["bytes"], 0);
  EXPECT_EQ(report["profiles"][1]["folders"].size(), 9u);
}

TEST(PlayerSkinCommand, AnswersTheSkinNullOrTheLookupsText) {
  const TempDir data;
  const ScopedEnv data_dir("ZENVARLAUNCHER_DATA_DIR", data.path().string());
  testing::FakeHttpsServer server;
  const testing::ScopedHttpTestHooks hooks(server);
  const std::string picture = testing::encode_png(64, 64);
  const testing::FakeAccountServices accounts(server, testing::FakePlayer{.skin = picture});

  const auto skin = player_skin("Alex", std::nullopt);
  ASSERT_TRUE(skin) << skin.error().text();
  const nlohmann::json answer = nlohmann::json::parse(*skin);
  EXPECT_TRUE(answer["data_url"].get<std::string>().starts_with("data:image/png;base64,iVBORw0KGgo"));
  EXPECT_EQ(answer["slim"], false);
  EXPECT_TRUE(std::filesystem::exists(data / "skins" / "name-alex.json"));

  EXPECT_EQ(player_skin("Nobody", std::nullopt).value(), "null");
  // A valid uuid decides; the name is not looked at.
  EXPECT_EQ(nlohmann::json::parse(player_skin("-", "853c80ef-3c37-49fd-aa49-938b674adae6").value()), answer);
  EXPECT_EQ(player_skin("a-b", std::nullopt).error().text(), "Geçersiz oyuncu adı.");
}

}  // namespace
}  // namespace zenvar

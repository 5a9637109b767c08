#include "game/game_files.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <mutex>

#include "foundation/clients.h"
#include "game/version_catalog.h"
#include "game/version_store.h"
#include "support/fake_https_server.h"
#include "support/single_threaded_fork.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::FakeHttpsServer;
using testing::ScopedHttpTestHooks;
using testing::SyntheticVersion;
using testing::TempDir;

class NoLoaders final : public LoaderProfiles {
 public:
  Result<Definition> loader_definition(const std::filesystem::path&, Loader, std::string_view,
                                       std::string_view) const override {
    return fail("no loaders here");
  }
  Result<nlohmann::json> merge_loader_profile(Loader, const nlohmann::json&, const nlohmann::json&, std::string_view,
                                              std::string_view) const override {
    return fail("no loaders here");
  }
};

// Installs the synthetic version the way a launch in install-only mode does.
class GameFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    version_.serve(server_);
    const nlohmann::json manifest = {
        {"latest", {{"release", version_.id()}}},
        {"versions", {nlohmann::json{{"id", version_.id()}, {"type", "release"}, {"url", version_.manifest_entry().url},
                                     {"sha1", version_.manifest_entry().sha1}, {"releaseTime", "2023-06-12"}}}}};
    server_.on("piston-meta.mojang.com", "/mc/game/version_manifest_v2.json", Answer{.body = manifest.dump()});
  }

  Result<FetchedGameFiles> install() {
    auto versions = load_version_manifest(data());
    if (!versions) return std::unexpected(versions.error());
    const ManifestVersion entry = versions->at(0);
    auto game_files = game_files_http_client().value();
    std::optional<VerifiedStoreRegistry::Handle> hold(verified_stores().open(verified_store_file(data()), data()));
    auto folders = version_folders(data(), entry).value();
    auto document = fetch_version_document(game_files, folders, entry, &cancel_);
    if (!document) return std::unexpected(document.error());
    auto fetched = fetch_game_files(folders, entry, *document, GameFileClients{game_files, false}, cancel_,
                                    [this](const std::string& text) {
                                      std::lock_guard lock(mutex_);
                                      reports_.push_back(text);
                                    },
                                    hold);
    if (!fetched) return fetched;
    Profile profile;
    profile.id = Uuid::random_v4();
    profile.version = entry.id;
    if (auto recorded = record_installation(data(), profile, entry, &cancel_, loaders_); !recorded) {
      return std::unexpected(recorded.error());
    }
    return fetched;
  }
  std::filesystem::path data() const { return dir_.path(); }
  std::size_t requests_since(std::size_t before) const { return server_.requests().size() - before; }

  TempDir dir_;
  SyntheticVersion version_;
  FakeHttpsServer server_;
  ScopedHttpTestHooks hooks_{server_};
  testing::ScopedEnv data_env_{"ZENVARLAUNCHER_DATA_DIR", dir_.path().string()};
  std::atomic<bool> cancel_ = false;
  NoLoaders loaders_;
  std::mutex mutex_;
  std::vector<std::string> reports_;
};

TEST_F(GameFilesTest, InstallsThenVerifiesAgainWithOnlyTheManifestRequest) {
  auto fetched = install();
  ASSERT_TRUE(fetched) << fetched.error().text();
  for (const auto& [path, content] : version_.files()) {
    EXPECT_EQ(testing::read_file_text(data() / path), content) << path;
  }
  EXPECT_TRUE(std::filesystem::exists(data() / "minecraft/installations/1.20.1-vanilla-none.json"));
  EXPECT_TRUE(std::filesystem::exists(data() / "minecraft/versions/1.20.1/natives/libnative0.so"));
  EXPECT_FALSE(std::filesystem::exists(data() / "minecraft/versions/1.20.1/natives/META-INF"));
  ASSERT_EQ(fetched->class_path.size(), 5U);  // three libraries, the native's own jar, the client jar
  EXPECT_EQ(fetched->class_path.back(), data() / "minecraft/versions/1.20.1/1.20.1.jar");
  EXPECT_EQ(fetched->asset_index, "5");
  EXPECT_NE(std::ranges::find(reports_, "Kütüphaneler: 4 / 5"), reports_.end());
  EXPECT_EQ(std::ranges::find(reports_, "Kütüphaneler: 5 / 5"), reports_.end());  // nothing for the Windows library
  EXPECT_NE(std::ranges::find(reports_, "Oyun kaynakları: 30 / 30"), reports_.end());

  const std::size_t before = server_.requests().size();
  ASSERT_TRUE(install());
  ASSERT_EQ(requests_since(before), 1U);
  EXPECT_EQ(server_.requests().back().path, "/mc/game/version_manifest_v2.json");
}

TEST_F(GameFilesTest, ACorruptedLibraryIsFetchedAgainAlone) {
  ASSERT_TRUE(install());
  testing::write_file(data() / version_.library_path(2), "damaged");
  const std::size_t before = server_.requests().size();
  ASSERT_TRUE(install());
  const auto requests = server_.requests();
  ASSERT_EQ(requests_since(before), 2U);
  EXPECT_EQ("minecraft/libraries" + requests.back().path, version_.library_path(2));
  EXPECT_EQ(testing::read_file_text(data() / version_.library_path(2)), version_.files().at(version_.library_path(2)));
}

// Each file is bounded by the size its source gives it (the version file for the client jar, the
// libraries and the asset index, the index for its objects): a server that sends more is stopped,
// the file is named, and nothing of the answer stays.
TEST_F(GameFilesTest, EveryFileIsBoundedByTheSizeItsSourceGives) {
  const nlohmann::json& document = version_.document();
  const std::string asset = version_.asset_path(3);
  const std::string hash = asset.substr(asset.rfind('/') + 1);
  const std::string library = version_.library_path(1);
  struct Case {
    std::string relative;  // the file below the data folder
    std::string address;
    std::string named;  // what the refusal begins with
  };
  const Case cases[] = {
      {"minecraft/versions/1.20.1/1.20.1.jar", document["downloads"]["client"]["url"].get<std::string>(), "1.20.1.jar"},
      {library, "https://libraries.minecraft.net/" + library.substr(std::string("minecraft/libraries/").size()),
       "lib1-1.0.jar"},
      {"minecraft/assets/indexes/5.json", document["assetIndex"]["url"].get<std::string>(), "5.json"},
      {asset, "https://resources.download.minecraft.net/" + hash.substr(0, 2) + "/" + hash, "Kaynak indirilemedi: " + hash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    const Url address = *Url::parse(c.address);
    server_.on(address.host(), address.path(), Answer{.body = version_.files().at(c.relative) + "and more"});
    std::filesystem::remove_all(data() / "minecraft");  // nothing of an earlier case in place
    auto fetched = install();
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error().text(), c.named + ": sunucu beklenenden büyük bir dosya gönderdi (" + c.address + ").");
    EXPECT_FALSE(std::filesystem::exists(data() / c.relative));
    EXPECT_FALSE(std::filesystem::exists(data() / (c.relative + ".part")));
    version_.serve(server_);
  }
  ASSERT_TRUE(install());
}

TEST_F(GameFilesTest, AnAssetWithAWrongDigestFailsTheInstall) {
  const std::string broken = version_.asset_path(7);
  std::string damaged = version_.files().at(broken);  // as long as the asset, one byte changed
  damaged.front() ^= 1;
  server_.on("resources.download.minecraft.net", broken.substr(std::string("minecraft/assets/objects").size()),
             Answer{.body = damaged});
  auto fetched = install();
  ASSERT_FALSE(fetched);
  const std::string hash = broken.substr(broken.rfind('/') + 1);
  EXPECT_EQ(fetched.error().text(), "Kaynak indirilemedi: İndirilen dosyanın bütünlük kontrolü başarısız: " + hash +
                                        " (https://resources.download.minecraft.net/" + hash.substr(0, 2) + "/" + hash +
                                        ")");
  EXPECT_FALSE(std::filesystem::exists(data() / "minecraft/installations/1.20.1-vanilla-none.json"));
}

// Killed while its files arrive (they are renamed into place without a sync of their own), an
// install leaves nothing that a later run trusts unchecked: whatever the crash did to the files
// it had not yet recorded, the next run checks them, fetches the damaged ones again and ends
// with every file whole.
TEST_F(GameFilesTest, AnInstallKilledWhileFetchingIsFinishedByTheNextRun) {
  const int wait_status = testing::run_child_served_by(server_, [this] {
    reports_.clear();
    auto versions = load_version_manifest(data());
    if (!versions) ::_exit(3);
    auto game_files = game_files_http_client().value();
    std::optional<VerifiedStoreRegistry::Handle> hold(verified_stores().open(verified_store_file(data()), data()));
    auto folders = version_folders(data(), versions->at(0)).value();
    auto document = fetch_version_document(game_files, folders, versions->at(0), &cancel_);
    if (!document) ::_exit(4);
    (void)fetch_game_files(folders, versions->at(0), *document, GameFileClients{game_files, false}, cancel_,
                           [](const std::string& text) {
                             if (text == "Oyun kaynakları: 25 / 30") ::raise(SIGKILL);
                           },
                           hold);
    ::_exit(5);
  });
  ASSERT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGKILL) << wait_status;
  EXPECT_FALSE(std::filesystem::exists(verified_store_file(data())));

  // What a crash may leave of files that were never synced: empty ones under their final names.
  std::size_t damaged = 0;
  for (const auto& [path, content] : version_.files()) {
    if (!path.starts_with("minecraft/assets/objects/") || !std::filesystem::exists(data() / path)) continue;
    testing::write_file(data() / path, "");
    ++damaged;
  }
  ASSERT_GE(damaged, 25U);
  const std::size_t before = server_.requests().size();
  auto fetched = install();
  ASSERT_TRUE(fetched) << fetched.error().text();
  EXPECT_GE(requests_since(before), damaged);
  for (const auto& [path, content] : version_.files()) {
    EXPECT_EQ(testing::read_file_text(data() / path), content) << path;
  }
}

}  // namespace
}  // namespace zenvar

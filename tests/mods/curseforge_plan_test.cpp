/*
 * Checks how a CurseForge project becomes files in a profile, with the fixture's fake server
 * answering the downloads. Mods go in two steps: plan_curseforge_install works out a ModPlan from
 * a project id and an optional file id, then run_curseforge_install downloads what the plan lists
 * and records it in the mod manifest. Packs take one call, install_curseforge_file, which
 * downloads a single file and puts it in the profile's folder for its kind. The tests share the
 * fixture's keys_, data_ and server_, and the user key is stored before a test body runs.
 */
#include "mods/curseforge_plan.h"

#include <gtest/gtest.h>

#include <thread>

#include "mods/mod_manifest_file.h"
#include "platforms/modrinth_file_check.h"
#include "mods_fixture.h"
#include "support/mod_jars.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;

class CurseForgePlanTest : public testing::ModsFixture {
 protected:
  // GoogleTest builds a new fixture for each test, so the key is stored anew each time and no test
  // relies on another having run.
  CurseForgePlanTest() { store_user_key(testing::kFakeCurseForgeKey); }
};

TEST_F(CurseForgePlanTest, AModWithItsRequiredDependencyIsPlannedAndInstalledThroughTheManifest) {
  const ModPlan plan = plan_curseforge_install(keys_, fabric_profile(), game_dir(), 238002, std::nullopt).value();
  // The mod asked for comes first and its dependency second; the index checks below rely on that
  // order.
  ASSERT_EQ(plan.entries.size(), 2u);
  EXPECT_EQ(plan.entries[0].project_id, "cf-238002");
  EXPECT_EQ(plan.entries[0].version_id, "cf-4700011");
  EXPECT_EQ(plan.entries[0].requires_, std::vector<std::string>{"cf-238001"});
  EXPECT_TRUE(plan.entries[0].user_selected);
  EXPECT_FALSE(plan.entries[1].user_selected);
  // The total covers the dependency too: 131,500 + 48,500 = 180,000 bytes.
  EXPECT_EQ(plan.total_bytes, 131'500u + 48'500u);

  ASSERT_TRUE(run_curseforge_install(data_, fabric_profile(), plan, cancel_, status_, no_progress_));
  EXPECT_EQ(mods_names(), (std::vector<std::string>{"firefly-paths-cf-2.0.0.jar", "lantern-lib-cf-1.0.0.jar"}));
  EXPECT_EQ(statuses_.front(), "CurseForge'dan indiriliyor: firefly-paths-cf-2.0.0.jar");
  EXPECT_EQ(validate_mod_manifest(game_dir())->size(), 2u);

  // Lantern Lib is already there as a dependency, so asking for it by itself downloads nothing.
  // Its id goes into promote instead, which marks a mod that came along with another as one the
  // player now wants.
  const ModPlan again = plan_curseforge_install(keys_, fabric_profile(), game_dir(), 238001, std::nullopt).value();
  EXPECT_TRUE(again.entries.empty());
  EXPECT_EQ(again.promote, std::vector<std::string>{"cf-238001"});
}

TEST_F(CurseForgePlanTest, APlanWarnsWhenTheModIsThereFromModrinth) {
  // The manifest id LntrnLb1 has nothing in common with cf-238001, so comparing project ids could
  // not find this duplicate.
  const auto entry =
      testing::write_managed_mod(game_dir(), "LntrnLb1", "lantern-lib-1.0.0.jar", testing::fabric_mod_jar("lantern_lib", "1.0.0"));
  ASSERT_TRUE(write_mod_manifest(game_dir(), {entry}));
  const ModPlan plan = plan_curseforge_install(keys_, fabric_profile(), game_dir(), 238001, std::nullopt).value();
  EXPECT_EQ(plan.warnings,
            std::vector<std::string>{
                "lantern-lib: aynı mod profilde başka bir dosyada var (lantern-lib-1.0.0.jar); ikinci kopya kurulmaz."});
}

TEST_F(CurseForgePlanTest, RefusesWhatCannotBeInstalled) {
  // Each row breaks one condition: no loader, a project that is not a mod, no file for the game
  // version, and a file picked by id that does not suit the profile. An empty file id leaves the
  // choice to the planner.
  const struct {
    Profile profile;
    std::uint32_t project;
    std::optional<std::uint32_t> file;
    std::string message;
  } cases[] = {
      {profile("1.20.1"), 238002, {}, "Bu profil mod desteklemiyor; Fabric, Quilt, NeoForge veya Forge profili oluştur."},
      {fabric_profile(), 238010, {}, "Moss Tones bir mod değil."},
      {fabric_profile("1.19.2"), 238002, {}, "Firefly Paths: Minecraft 1.19.2 ve Fabric için uyumlu dosya yok."},
      {profile("1.21.4", Loader::NeoForge), 238001, 4700001, "Lantern Lib: seçilen dosya bu profille uyumlu değil."},
  };
  for (const auto& c : cases) {
    const auto plan = plan_curseforge_install(keys_, c.profile, game_dir(), c.project, c.file);
    // A plan that gets through gives an empty string, which matches no row's message, so an
    // unexpected success fails here without error() being called on it.
    EXPECT_EQ(plan ? "" : plan.error().text(), c.message);
  }
  // Naming the beta's file id gets it planned with a warning. Without a file id the same project
  // and profile gave 4700011 in the first test.
  const auto beta = plan_curseforge_install(keys_, fabric_profile(), game_dir(), 238002, 4700012).value();
  EXPECT_EQ(beta.warnings, std::vector<std::string>{"Firefly Paths: kararlı olmayan sürüm (Firefly Paths firefly-paths-cf-2.1.0-beta.jar)"});

  // Algo 1 is the entry read as SHA-1. The digest is in capitals so that the check below can show
  // it being lowered.
  CfFile file{.file_name = "a.jar", .file_length = 10, .download_url = "https://example.org/a.jar",
              .hashes = {{.value = std::string(40, 'A'), .algo = 1}}};
  EXPECT_EQ(curseforge_plan_entry("X", file, kModFileEndings).error().text(),
            "X: yazarı başka launcher'lardan indirmeye izin vermiyor; CurseForge sitesinden indirin.");
  // Nothing but the address changes, so the refusal above came from the download host alone.
  file.download_url = "https://edge.forgecdn.net/files/1/2/a.jar";
  EXPECT_EQ(curseforge_plan_entry("X", file, kModFileEndings)->hashes.sha1, std::string(40, 'a'));
  file.file_name = "a b.jar";
  EXPECT_EQ(curseforge_plan_entry("X", file, kModFileEndings).error().text(), "X: dosya adı güvenli değil.");
  // The name still holds a space, yet the missing SHA-1 is what gets reported: the digest is
  // checked before the name.
  file.hashes = {{.value = std::string(40, 'a'), .algo = 2}};
  EXPECT_EQ(curseforge_plan_entry("X", file, kModFileEndings).error().text(), "X: SHA-1 özeti eksik.");
}

TEST_F(CurseForgePlanTest, APackFileIsInstalledOnceAndNeverOverwritten) {
  // This profile has no loader. The mod planner refuses such a profile, but a resource pack goes
  // into it.
  const Profile vanilla = profile("1.20.1");
  const auto record = install_curseforge_file(keys_, data_, vanilla, ContentKind::ResourcePack, 238010, 4700101, std::nullopt);
  ASSERT_TRUE(record) << record.error().text();
  const fs::path target = data_ / "instances" / vanilla.id.to_string() / "resourcepacks" / "moss-tones-cf-1.0.zip";
  EXPECT_EQ(testing::read_file_text(target), testing::fake_platform_file("moss-tones-cf-1.0.zip")->bytes());
  // An unchanged request count after the second install shows that the file on disk was accepted
  // without a new download.
  const std::size_t downloads = count_to("edge.forgecdn.net");
  ASSERT_TRUE(install_curseforge_file(keys_, data_, vanilla, ContentKind::ResourcePack, 238010, 4700101, std::nullopt));
  EXPECT_EQ(count_to("edge.forgecdn.net"), downloads);
  testing::write_file(target, "mine");
  EXPECT_EQ(install_curseforge_file(keys_, data_, vanilla, ContentKind::ResourcePack, 238010, 4700101, std::nullopt).error().text(),
            "Aynı adlı farklı bir dosya zaten var: moss-tones-cf-1.0.zip");

  // Four installs at once: one downloads, the others find its file.
  fs::remove(target);
  const auto pack = testing::fake_platform_file("moss-tones-cf-1.0.zip").value();
  // Small pieces with pauses stretch the download, so that the four installs overlap instead of
  // running one after another.
  server_.on("edge.forgecdn.net", Url::parse(pack.url)->path(),
             testing::Answer{.body = testing::Body::pattern(pack.size, pack.seed), .piece_size = 16 * 1024,
                             .pause = std::chrono::milliseconds(20)});
  // All four slots exist before a thread starts. The vector never grows afterwards, so the
  // references the threads write through stay valid, and each thread has its own slot.
  std::vector<Result<ModrinthFile>> results(4, ModrinthFile{});
  std::vector<std::thread> installs;
  for (auto& result : results) {
    installs.emplace_back([&] {
      result = install_curseforge_file(keys_, data_, vanilla, ContentKind::ResourcePack, 238010, 4700101, std::nullopt);
    });
  }
  for (std::thread& install : installs) install.join();
  for (const auto& result : results) EXPECT_EQ(result ? result->filename : result.error().text(), "moss-tones-cf-1.0.zip");
  EXPECT_EQ(testing::read_file_text(target), pack.bytes());
  // The file is in place by now, but the project's kind is still compared with the kind asked for.
  EXPECT_EQ(install_curseforge_file(keys_, data_, vanilla, ContentKind::Shader, 238010, 4700101, std::nullopt).error().text(),
            "Proje bu içerik türünde değil.");
}

// A file that appears at the pack's name while the pack downloads is never replaced: the player's
// own stays and the install says the name is taken; the very pack counts as installed.
TEST_F(CurseForgePlanTest, AFileThatAppearsAtThePacksNameDuringItsDownloadStays) {
  const Profile vanilla = profile("1.20.1");
  const fs::path folder = data_ / "instances" / vanilla.id.to_string() / "resourcepacks";
  const fs::path target = folder / "moss-tones-cf-1.0.zip";
  const auto pack = testing::fake_platform_file("moss-tones-cf-1.0.zip").value();
  // Each pair holds the bytes that turn up and the expected outcome, which is an error text for
  // foreign bytes and the file name for the pack's own.
  for (const auto& [appears, outcome] : {std::pair{std::string("the player's own pack"),
                                                   std::string("Aynı adlı farklı bir dosya zaten var: moss-tones-cf-1.0.zip")},
                                         std::pair{pack.bytes(), std::string("moss-tones-cf-1.0.zip")}}) {
    fs::remove_all(folder);
    // Writing the file from inside the request handler places it after the download has begun, so
    // a check of the name made before the request cannot have seen it.
    server_.on("edge.forgecdn.net", Url::parse(pack.url)->path(), [&](const testing::RecordedRequest&) {
      testing::write_file(target, appears);
      return testing::Answer{.body = testing::Body::pattern(pack.size, pack.seed)};
    });
    const auto installed =
        install_curseforge_file(keys_, data_, vanilla, ContentKind::ResourcePack, 238010, 4700101, std::nullopt);
    EXPECT_EQ(installed ? installed->filename : installed.error().text(), outcome);
    EXPECT_TRUE(testing::read_file_text(target) == appears) << "the file at the pack's name was replaced";
    // One name in the folder also means that no partly downloaded file was left beside it.
    EXPECT_EQ(testing::folder_names(folder), std::vector<std::string>{"moss-tones-cf-1.0.zip"});
  }
}

}  // namespace
}  // namespace zenvar

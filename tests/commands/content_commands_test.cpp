/*
 * Sends the content commands through the fixture's ok() and failure() helpers and compares the
 * answers, the files on disk and the number of requests that reached the fake server. The helpers
 * below build the arguments for a Fabric profile and put worlds in its game folder. The tests
 * cover installing and listing per kind, refusals that come before any request, the need for a
 * CurseForge key, and what still works after a failed load. Many steps build on files left by the
 * step before, so their order within a test matters.
 */
#include "commands/content_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/platform_command_fixture.h"
#include "foundation/files.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ContentCommandsTest : public testing::PlatformCommandsTest {
 protected:
  // A folder under saves is listed as a world only when it holds a level.dat, so this writes one
  // and lets write_file() create the folders above it.
  void make_world(const std::string& name) { write_file(game_dir(fabric_) / "saves" / name / "level.dat"); }
  // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper: the
  // calling test carries on.
  static void write_file(const fs::path& path) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(write_atomic(path, "level"));
  }

  // When no world is given, the key is still sent, with the value null. Tests that need a key to
  // be absent write their arguments out by hand.
  json install(const std::string& kind, const std::string& project, const std::string& version, json world = nullptr) {
    return {{"profile", id_}, {"kind", kind}, {"project", project}, {"version", version}, {"world", world}};
  }
  // CurseForge projects and files are named by unsigned numbers where Modrinth uses strings. A
  // negative id cannot go through here, since -1 would wrap to 4294967295, so that case below is
  // written out as JSON.
  json cf_install(const std::string& kind, std::uint32_t project, std::uint32_t file, json world = nullptr) {
    return {{"profile", id_}, {"kind", kind}, {"project", project}, {"file", file}, {"world", world}};
  }
  json installed(const std::string& kind, json world = nullptr) {
    return {{"profile", id_}, {"kind", kind}, {"world", world}};
  }

  // Reads fabric_ while the object is being built, which works because the base class is
  // constructed before this member.
  std::string id_ = fabric_.id.to_string();
};

TEST_F(ContentCommandsTest, ListsVersionsAndWorldsAndInstallsEachKindFromModrinth) {
  const json shaders = ok("content_versions", {{"profile", id_}, {"kind", "shader"}, {"project", "dusk-veil"}});
  ASSERT_EQ(shaders.size(), 1u);  // the sodium build is no shader pack
  EXPECT_EQ(shaders[0], json::parse(R"({"id":"DskV120a","version_number":"1.0","version_type":"release",)"
                                    R"("date_published":"2024-04-01T10:00:00Z","game_versions":["1.20.1"],)"
                                    R"("loaders":["iris","optifine"]})"));

  EXPECT_EQ(ok("content_worlds", {{"profile", id_}}), json::array());  // never played: no saves folder
  // The worlds are made in reverse alphabetical order, so an answer in order of creation would not
  // match the sorted list expected below.
  make_world("Zirve");
  make_world("Alpha");
  write_file(game_dir(fabric_) / "saves" / "notes" / "readme.txt");  // no level.dat
  EXPECT_EQ(ok("content_worlds", {{"profile", id_}}), json::parse(R"(["Alpha","Zirve"])"));

  // A resource pack belongs to the profile and not to a world, so naming a world that does not
  // exist changes nothing.
  EXPECT_EQ(ok("content_install", install("resourcepack", "MossTns1", "MsT120v1", "ignored")), "moss-tones-1.0.zip");
  // Counted after the first download, so the repeated install has to answer the same file name
  // without adding to it.
  const std::size_t downloads = count_to(testing::kModrinthCdnHost);
  EXPECT_EQ(ok("content_install", install("resourcepack", "MossTns1", "MsT120v1")), "moss-tones-1.0.zip");
  EXPECT_EQ(count_to(testing::kModrinthCdnHost), downloads);  // the same file is already there
  EXPECT_EQ(ok("content_installed", installed("resourcepack")), json::parse(R"(["moss-tones-1.0.zip"])"));

  // A data pack goes into the datapacks folder of the chosen world, here the Alpha made above, and
  // is listed only for that world.
  EXPECT_EQ(ok("content_install", install("datapack", "QrryTrl1", "QrT120v1", "Alpha")), "quarry-trails-1.0.zip");
  EXPECT_TRUE(fs::is_regular_file(game_dir(fabric_) / "saves" / "Alpha" / "datapacks" / "quarry-trails-1.0.zip"));
  EXPECT_EQ(ok("content_installed", installed("datapack", "Alpha")), json::parse(R"(["quarry-trails-1.0.zip"])"));
  EXPECT_EQ(ok("content_installed", installed("datapack")), json::array());  // no world: nothing, no error
  // Without a world the list is merely empty, but an install has nowhere to put the file and is
  // refused.
  EXPECT_EQ(failure("content_install", install("datapack", "QrryTrl1", "QrT120v1")),
            "Veri paketi için bir dünya seç.");
}

TEST_F(ContentCommandsTest, RefusesBadIdsKindsAndProfilesBeforeAskingAPlatform) {
  // With a key stored, the CurseForge rows reach the check they are meant for instead of stopping
  // at the missing key.
  store_user_key(testing::kFakeCurseForgeKey);
  // A well-formed id that belongs to no profile, so the refusal comes from the profile lookup and
  // not from reading the argument.
  const std::string unknown = Uuid::random_v4().to_string();
  // The text is searched for inside the failure, because errors in reading the arguments carry a
  // longer message around it.
  struct Case {
    std::string command;
    json arguments;
    std::string text;
  };
  // Apart from the argument it breaks, each row is filled with usable values, so the expected text
  // points to one check. Kinds are matched exactly: "Shader" and "mods" are refused, and "mod" is
  // refused for installs although content_versions accepts it as far as the profile lookup.
  const Case cases[] = {
      {"content_install", install("resourcepack", "moss/tones", "MsT120v1"), "Modrinth kimliği geçersiz."},
      {"content_install", install("resourcepack", "moss-tones", ".."), "Modrinth kimliği geçersiz."},
      {"content_versions", {{"profile", id_}, {"kind", "shader"}, {"project", "dusk veil"}}, "Modrinth kimliği geçersiz."},
      {"curseforge_content_install", cf_install("resourcepack", 0, 4700101), "CurseForge kimliği geçersiz."},
      {"curseforge_content_install", cf_install("resourcepack", 238010, 0), "CurseForge kimliği geçersiz."},
      {"content_install", install("mod", "moss-tones", "MsT120v1"), "İçerik türü geçersiz."},
      {"content_versions", {{"profile", id_}, {"kind", "Shader"}, {"project", "dusk-veil"}}, "İçerik türü geçersiz."},
      {"content_installed", installed("mods"), "İçerik türü geçersiz."},
      {"curseforge_content_install", cf_install("mod", 238002, 4700011), "İçerik türü geçersiz."},
      {"content_worlds", {{"profile", unknown}}, "Profil bulunamadı."},
      {"content_versions", {{"profile", unknown}, {"kind", "mod"}, {"project", "dusk-veil"}}, "Profil bulunamadı."},
      {"curseforge_content_install", {{"profile", unknown}, {"kind", "resourcepack"}, {"project", 238010}, {"file", 4700101}},
       "Profil bulunamadı."},
      {"content_install", {{"profile", id_}, {"kind", "shader"}, {"project", "dusk-veil"}}, "missing required key version"},
      {"curseforge_content_install", {{"profile", id_}, {"kind", "shader"}, {"project", -1}, {"file", 1}},
       "expected u32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.arguments.dump());
    const std::string text = failure(c.command, c.arguments);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
  // Looks at the requests to every host, so a row that asked the wrong platform would be noticed
  // as well.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ContentCommandsTest, InstallsCurseForgePacksWithAUserKeyOnly) {
  // The same call is made before and after the key is stored, so the key is the only difference
  // between the refusal and the install.
  EXPECT_EQ(failure("curseforge_content_install", cf_install("resourcepack", 238010, 4700101)),
            "CurseForge API anahtarı ayarlanmadı. Ayarlar › Gelişmiş bölümünden ekleyin.");
  EXPECT_EQ(count_to(testing::kCurseForgeApiHost), 0u);

  store_user_key(testing::kFakeCurseForgeKey);
  EXPECT_EQ(ok("curseforge_content_install", cf_install("resourcepack", 238010, 4700101)), "moss-tones-cf-1.0.zip");
  EXPECT_EQ(ok("content_installed", installed("resourcepack")), json::parse(R"(["moss-tones-cf-1.0.zip"])"));
  // The key and both ids are usable here; the refusal comes from the project belonging to another
  // kind than the one asked for.
  EXPECT_EQ(failure("curseforge_content_install", cf_install("resourcepack", 238011, 4700111)),
            "Proje bu içerik türünde değil.");
  make_world("Alpha");
  EXPECT_EQ(ok("curseforge_content_install", cf_install("datapack", 238012, 4700121, "Alpha")),
            "quarry-trails-cf-1.0.zip");
}

TEST_F(ContentCommandsTest, AfterAFailedLoadOnlyTheInstallsAreRefusedAndTheQuickProfileIsFound) {
  state_.load_failed = true;
  state_.status = "Kayıtlar okunamadı; dosyayı kontrol edin.";
  // Stored so that the CurseForge install is refused because of the failed load and not for want
  // of a key.
  store_user_key(testing::kFakeCurseForgeKey);
  EXPECT_EQ(failure("content_install", install("resourcepack", "moss-tones", "MsT120v1")), state_.status);
  EXPECT_EQ(failure("curseforge_content_install", cf_install("resourcepack", 238010, 4700101)), state_.status);
  // Looking up versions and listing installed files change nothing in the profile, and they go on
  // answering after the failed load.
  EXPECT_EQ(ok("content_versions", {{"profile", id_}, {"kind", "resourcepack"}, {"project", "moss-tones"}}).size(), 1u);
  EXPECT_EQ(ok("content_installed", installed("shader")), json::array());

  // The quick profile is kept in its own field and is not added to state_.profiles, so a lookup
  // that walked only the list would not find it.
  Profile quick = profile_with("1.20.1", Loader::Vanilla);
  quick.kind = ProfileKind::Quick;
  state_.quick_profile = quick;
  EXPECT_EQ(ok("content_worlds", {{"profile", quick.id.to_string()}}), json::array());
}

}  // namespace
}  // namespace zenvar

/*
 * Runs install_zclient against temporary data folders and inspects the game folder and the profile
 * it returns. Most tests first lay out files or a zclient.json state, install, and then compare
 * names and bytes on disk; several install a second time to see what a repeated start keeps,
 * replaces or removes. The cases cover the client mod's jar, the recorded loader version, taking
 * over an earlier profile, foreign Iris jars, performance jars and symbolic links.
 */
#include "zclient/install_zclient.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fake_performance_mods.h"
#include "profiles/profile_folders.h"
#include "support/temp_dir.h"
#include "zclient/client_mod_jar.h"
#include "zclient/edition_choice.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::write_file;

// Stands in as the server source where a test does not care about the list.
std::vector<Server> no_servers(const std::filesystem::path&) { return {}; }

std::string embedded_jar() {
  const auto jar = zclient_jar();
  return std::string(reinterpret_cast<const char*>(jar.data()), jar.size());
}

// Tells whether a file was replaced: a jar written as a new file and renamed into place would have
// another inode, even with equal bytes. A failed stat leaves the zeroed struct, so the result is
// then 0.
ino_t inode_of(const std::filesystem::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

// Each test gets its own empty data folder. The game folder under it does not exist until the test
// or install_zclient creates it, which lets a test check that a refused install made nothing.
class InstallZClient : public ::testing::Test {
 protected:
  std::filesystem::path game() const { return data / "zclient" / "game"; }
  std::filesystem::path mods() const { return game() / "mods"; }
  testing::TempDir data;
};

TEST_F(InstallZClient, FirstRunLaysOutTheGameFolder) {
  auto profile = install_zclient(data.path(), [](const std::filesystem::path&) {
    Server server;
    server.id = "s1";
    server.name = "Sunucu";
    server.address = "play.example.invalid";
    return std::vector<Server>{server};
  });
  ASSERT_TRUE(profile) << profile.error().text();
  EXPECT_EQ(profile->id, ZCLIENT_PROFILE_ID);
  EXPECT_EQ(profile->name, "ZClient");
  EXPECT_EQ(profile->version, "26.3");
  EXPECT_EQ(profile->loader, Loader::Fabric);
  // No zclient.json exists here, so this is the loader version used when none is recorded.
  EXPECT_EQ(profile->loader_version, "0.20.1");
  for (const char* sub : {"mods", "screenshots", "schematics", "saves", "resourcepacks", "shaderpacks", "logs", "config"}) {
    EXPECT_TRUE(std::filesystem::is_directory(game() / sub)) << sub;
  }
  EXPECT_EQ(read_file_text(mods() / "ZClient.jar"), embedded_jar());
  // The whole text is compared, so spacing and key order count as well as the value.
  EXPECT_EQ(read_file_text(game() / "zclient" / "performance.json"), R"({"hide_notice":false})");
  EXPECT_EQ(read_file_text(game() / "zclient" / "support.json"), default_support_json);
  EXPECT_EQ(default_support_json.size(), 55U);
  const auto servers = nlohmann::json::parse(read_file_text(game() / "zclient" / "servers.json"));
  EXPECT_EQ(servers["servers"][0]["address"], "play.example.invalid");
  EXPECT_EQ(servers["servers"].size(), 1U);
  // Without a recorded decision no performance jar may appear in the mods folder.
  for (const auto& mod : zclient_performance_mods) EXPECT_FALSE(std::filesystem::exists(mods() / mod.file_name));
}

TEST_F(InstallZClient, TheJarIsWrittenOnlyWhenItDiffersAndOlderCopiesGo) {
  ASSERT_TRUE(install_zclient(data.path(), no_servers));
  const ino_t first = inode_of(mods() / "ZClient.jar");
  ASSERT_TRUE(install_zclient(data.path(), no_servers));
  EXPECT_EQ(inode_of(mods() / "ZClient.jar"), first) << "an equal jar is left alone";

  std::string changed = embedded_jar();
  // Flipping one bit in the middle keeps the size the same, so only a comparison of the contents
  // can notice the change.
  changed[changed.size() / 2] ^= 1;
  write_file(mods() / "ZClient.jar", changed);
  // The two old copies differ in the case of the extension and in the character after the name,
  // and both must go. The folder with a matching name and the unrelated mod must stay.
  write_file(mods() / "ZClient-old.JAR", "old");
  write_file(mods() / "zclient_1.2.jar", "old");
  std::filesystem::create_directories(mods() / "zclient-x.jar");
  write_file(mods() / "sodium.jar", "another mod");
  ASSERT_TRUE(install_zclient(data.path(), no_servers));
  EXPECT_EQ(read_file_text(mods() / "ZClient.jar"), embedded_jar());
  EXPECT_FALSE(std::filesystem::exists(mods() / "ZClient-old.JAR"));
  EXPECT_FALSE(std::filesystem::exists(mods() / "zclient_1.2.jar"));
  EXPECT_TRUE(std::filesystem::is_directory(mods() / "zclient-x.jar"));
  EXPECT_TRUE(std::filesystem::exists(mods() / "sodium.jar"));
}

TEST_F(InstallZClient, AJarNamedInAnotherCaseIsTheSameFile) {
  std::filesystem::create_directories(mods());
  write_file(mods() / "zclient.jar", "an older build");
  ASSERT_TRUE(install_zclient(data.path(), no_servers));
  EXPECT_EQ(read_file_text(mods() / "zclient.jar"), embedded_jar());
  // This check needs a file system that tells upper case from lower case; elsewhere both names
  // would reach the one file.
  EXPECT_FALSE(std::filesystem::exists(mods() / "ZClient.jar")) << "no second copy beside it";
  // With the game's own jar in place the edition counts as installed, although the client mod's
  // jar keeps its lower-case name.
  write_file(data / "minecraft" / "versions" / "26.3" / "26.3.jar", "client");
  EXPECT_TRUE(zclient_edition_installed(data.path(), "26.3"));
}

TEST_F(InstallZClient, TheRecordedLoaderVersionIsUsedWhenValid) {
  write_file(data / "zclient.json", R"({"loader":"0.16.14"})");
  EXPECT_EQ(install_zclient(data.path(), no_servers)->loader_version, "0.16.14");
  // Clears what the first install made, so that the missing game folder at the end shows that the
  // refused one stopped before creating it.
  std::filesystem::remove_all(data / "zclient");
  // A loader version with path parts must be refused, not replaced by the default.
  write_file(data / "zclient.json", R"({"loader":"../x"})");
  auto refused = install_zclient(data.path(), no_servers);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Fabric sürüm kimliği geçersiz.");
  EXPECT_FALSE(std::filesystem::exists(game()));
}

TEST_F(InstallZClient, OnlyAProfileTheClientModMadeIsTakenOver) {
  Profile made{.appearance = {}, .kind = ProfileKind::Custom, .id = Uuid::random_v4(), .name = "ZClient",
               .version = "26.3", .loader = Loader::Fabric, .loader_version = "0.20.1"};
  ASSERT_TRUE(write_profile_marker(data.path(), made));
  // The world file shows that the contents of the old instance folder arrive in the game folder,
  // not just that the instance disappears.
  write_file(data / "instances" / made.id.to_string() / "saves" / "world" / "level.dat", "world");
  // The raw string pieces join into {"profile":"<id>"}, the link from the state to the profile.
  write_file(data / "zclient.json", R"({"profile":")" + made.id.to_string() + R"("})");
  EXPECT_TRUE(is_client_mod_made_profile(data.path(), made.id));
  ASSERT_TRUE(install_zclient(data.path(), no_servers));
  EXPECT_EQ(read_file_text(game() / "saves" / "world" / "level.dat"), "world");
  EXPECT_FALSE(std::filesystem::exists(data / "instances" / made.id.to_string()));
  EXPECT_FALSE(read_zclient_state(data.path()).profile);

  // A player's own profile stays where it is; the link is dropped all the same.
  Profile own = made;
  // Only the id and the name differ from the profile taken over above; kind, version and loader
  // stay equal, so the changed name is what makes this one the player's own.
  own.id = Uuid::random_v4();
  own.name = "Benim dünyam";
  ASSERT_TRUE(write_profile_marker(data.path(), own));
  // Removes the game folder filled by the first half, so the second install again starts without
  // one.
  std::filesystem::remove_all(game());
  write_file(data / "zclient.json", R"({"profile":")" + own.id.to_string() + R"("})");
  EXPECT_FALSE(is_client_mod_made_profile(data.path(), own.id));
  ASSERT_TRUE(install_zclient(data.path(), no_servers));
  EXPECT_TRUE(std::filesystem::exists(data / "instances" / own.id.to_string() / kProfileMarkerName));
  EXPECT_FALSE(read_zclient_state(data.path()).profile);
}

TEST_F(InstallZClient, ForeignIrisJarsAreSetAsideAndTheDecisionRulesThePerformanceJars) {
  std::filesystem::create_directories(mods());
  // The id inside the jar decides, not the file name: this one is Iris and is set aside, while
  // iris-extra has another id and the broken file has no readable id, so both stay. The
  // ZenvarPerf- name belongs to the launcher's own jars and follows the performance decision
  // instead.
  write_file(mods() / "iris-1.8.jar", testing::fabric_mod_jar("iris", "1.8.0"));
  write_file(mods() / "iris-extra.jar", testing::fabric_mod_jar("iris-extra", "1.0"));
  write_file(mods() / "IRIS-broken.jar", "not a zip");
  write_file(mods() / "ZenvarPerf-iris.jar", testing::fabric_mod_jar("iris", "1.8.0"));
  write_file(mods() / "ZenvarPerf-sodium.jar", "left from an earlier install");
  write_file(data / "zclient.json", R"({"performance":{"26.3":"declined"}})");
  ASSERT_TRUE(install_zclient(data.path(), no_servers));
  EXPECT_TRUE(std::filesystem::exists(game() / "zclient" / "disabled-mods" / "iris-1.8.jar"));
  EXPECT_FALSE(std::filesystem::exists(mods() / "iris-1.8.jar"));
  EXPECT_TRUE(std::filesystem::exists(mods() / "iris-extra.jar"));
  EXPECT_TRUE(std::filesystem::exists(mods() / "IRIS-broken.jar"));
  EXPECT_FALSE(std::filesystem::exists(mods() / "ZenvarPerf-iris.jar")) << "declined: every performance name goes";
  EXPECT_FALSE(std::filesystem::exists(mods() / "ZenvarPerf-sodium.jar"));

  // Installed: the performance folder's jars are copied in.
  const auto folder = zclient_performance_dir(data.path(), "26.3");
  // Only two jars are in the performance folder, so krypton must be absent from the mods folder
  // afterwards without the install failing.
  write_file(folder / "ZenvarPerf-sodium.jar", "sodium");
  write_file(folder / "ZenvarPerf-lithium.jar", "lithium");
  write_file(data / "zclient.json", R"({"performance":{"26.3":"installed"},"performance_notice_hidden":true})");
  ASSERT_TRUE(install_zclient(data.path(), no_servers));
  EXPECT_EQ(read_file_text(mods() / "ZenvarPerf-sodium.jar"), "sodium");
  EXPECT_EQ(read_file_text(mods() / "ZenvarPerf-lithium.jar"), "lithium");
  EXPECT_FALSE(std::filesystem::exists(mods() / "ZenvarPerf-krypton.jar"));
  EXPECT_EQ(read_file_text(game() / "zclient" / "performance.json"), R"({"hide_notice":true})");
}

TEST_F(InstallZClient, AServerListThatCannotBeWrittenStillGivesTheProfile) {
  // A folder with something in it occupies the file's path, so the server list cannot be put
  // there.
  std::filesystem::create_directories(game() / "zclient" / "servers.json" / "in-the-way");
  EXPECT_TRUE(install_zclient(data.path(), no_servers));
}

TEST_F(InstallZClient, ALinkOnTheWayToTheModsFolderIsRefusedAndNothingIsWrittenThroughIt) {
  // Each round puts the link at a different depth, with real folders above it, so every level down
  // to mods is checked.
  for (const std::filesystem::path linked : {"zclient", "zclient/game", "zclient/game/mods"}) {
    testing::TempDir fresh;
    testing::TempDir elsewhere;
    std::filesystem::create_directories((fresh.path() / linked).parent_path());
    std::filesystem::create_directory_symlink(elsewhere.path(), fresh.path() / linked);
    auto profile = install_zclient(fresh.path(), no_servers);
    ASSERT_FALSE(profile) << linked;
    EXPECT_EQ(profile.error().text(), "Bağlantı dosyası veya klasörü reddedildi.") << linked;
    // Only regular files count as a failure here; folders in the link's target are tolerated.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(elsewhere.path())) {
      EXPECT_FALSE(entry.is_regular_file()) << linked << ": " << entry.path();
    }
  }
}

}  // namespace
}  // namespace zenvar

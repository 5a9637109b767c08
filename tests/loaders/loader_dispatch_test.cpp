/*
 * Exercises the step between a profile's loader choice and the version document it launches with.
 * One part is pure calculation: a loader, a game version and a loader version become a path under
 * the data folder or an error text. The other part works on a temporary folder, where a stored
 * document is either reused or leads on to a fresh install, and where staging folders come and go.
 * Errors are compared by their full text, so a reworded message breaks these tests. No test here
 * needs a server or a real Java: the installs stop at the reuse check, the version check or the
 * failing Java search.
 */
#include "loaders/loader_dispatch.h"

#include <gtest/gtest.h>

#include "loaders/install_staging.h"
#include "profiles/profile_folders.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::TempDir;

// The UUID literal is dereferenced unchecked, so it has to stay parseable. Passing {} as the
// version leaves loader_version empty, which is how a Vanilla profile looks here.
Profile profile_with(Loader loader, std::optional<std::string> loader_version) {
  Profile profile;
  profile.id = *Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
  profile.version = "1.20.1";
  profile.loader = loader;
  profile.loader_version = std::move(loader_version);
  return profile;
}

// The order of the two versions in the file name depends on the loader: Fabric and Quilt put the
// loader's first (0.15.11-1.20.1), Forge, NeoForge and OptiFine the game's (1.20.1-47.2.0). The
// last three rows yield no path at all: a version with "/../" in it could otherwise climb out of
// the loader's folder, and an OptiFine version needs both halves around the plus, as in HD_U+I6.
TEST(LoaderDispatch, StoredLoaderFilesLieByTheirLoaderAndAreCheckedFirst) {
  const std::filesystem::path data = "/data";
  struct Case {
    Loader loader;
    const char* mc;
    const char* version;
    const char* expected;  // a path, or the error text
  };
  const Case cases[] = {
      {Loader::Fabric, "1.20.1", "0.15.11", "/data/minecraft/fabric/fabric-loader-0.15.11-1.20.1.json"},
      {Loader::Quilt, "1.20.1", "0.26.0", "/data/minecraft/quilt/quilt-loader-0.26.0-1.20.1.json"},
      {Loader::Forge, "1.20.1", "47.2.0", "/data/minecraft/forge/forge-1.20.1-47.2.0.json"},
      {Loader::NeoForge, "1.21.1", "21.1.77", "/data/minecraft/neoforge/neoforge-1.21.1-21.1.77.json"},
      {Loader::OptiFine, "1.20.1", "HD_U+I6", "/data/minecraft/optifine/optifine-1.20.1-HD_U+I6.json"},
      {Loader::Forge, "1.20.1", "47.2.0/../x", "Fabric sürüm kimliği geçersiz."},
      {Loader::OptiFine, "1.20.1", "HD_U", "OptiFine sürümü geçersiz."},
      {Loader::Vanilla, "1.20.1", "", "Vanilla için yükleyici tanımı yoktur."},
  };
  for (const Case& c : cases) {
    auto path = stored_loader_json_path(data, c.loader, c.mc, c.version);
    // One comparison serves both outcomes, so a row that expects a path also fails when an error
    // comes back, and the message then shows that error.
    EXPECT_EQ(path ? path->string() : path.error().text(), c.expected) << c.version;
  }
}

TEST(LoaderDispatch, VanillaGetsACopyWithoutAnyStatus) {
  TempDir dir;
  const LoaderDispatch loaders;
  const nlohmann::json vanilla = {{"id", "1.20.1"}, {"libraries", nlohmann::json::array()}};
  std::vector<std::string> reports;
  const auto report = [&](const std::string& text) { reports.push_back(text); };
  std::atomic<bool> cancel = false;
  auto installed = loaders.install_loader(dir.path(), profile_with(Loader::Vanilla, {}), vanilla, {}, cancel, report);
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->document, vanilla);
  EXPECT_EQ(installed->loader_version, std::nullopt);
  EXPECT_TRUE(reports.empty());
}

// A stored Forge document is reused while every library it lists is on disk: then no network,
// no Java. Anything else about it only means the loader is installed again (here: the Java
// search is asked for, and its error ends the call before a staging folder is made).
TEST(LoaderDispatch, AStoredLoaderDocumentIsReusedOnlyWhileItsLibrariesAreThere) {
  TempDir dir;
  const LoaderDispatch loaders;
  const nlohmann::json vanilla = {{"id", "1.20.1"}, {"libraries", nlohmann::json::array()}};
  const std::filesystem::path stored = dir / "minecraft/forge/forge-1.20.1-47.2.0.json";
  const std::filesystem::path library = dir / "minecraft/libraries/g/a/1/a-1.jar";
  // The artifact path g/a/1/a-1.jar is relative to minecraft/libraries, so it points at the very
  // file that `library` names. Change one and the other has to follow.
  const std::string document =
      R"({"inheritsFrom":"1.20.1","mainClass":"a.Main","libraries":[{"name":"g:a:1","downloads":{"artifact":{"path":"g/a/1/a-1.jar"}}}]})";
  int java_searches = 0;
  // Fails on every call and counts them. The count tells reuse from reinstall: it stays at 0 while
  // the stored document is good and grows by one when an install goes past it.
  const LoaderInstaller::JavaLocator locate_java = [&]() -> Result<std::filesystem::path> {
    ++java_searches;
    return fail("Java 17 bulunamadı.");
  };
  std::atomic<bool> cancel = false;
  const auto install = [&] {
    return loaders.install_loader(dir.path(), profile_with(Loader::Forge, "47.2.0"), vanilla, locate_java, cancel,
                                  [](const std::string&) {});
  };

  testing::write_file(stored, document);
  testing::write_file(library, "jar");
  auto reused = install();
  ASSERT_TRUE(reused) << reused.error().text();
  EXPECT_EQ(reused->loader_version, "47.2.0");
  EXPECT_EQ(reused->document["mainClass"], "a.Main");
  // The stored text has no such key: a reused document is not handed back verbatim, its library
  // entries are marked with the loader they came from.
  EXPECT_EQ(reused->document["libraries"][0]["zenvarlauncher_loader"], "forge");
  EXPECT_EQ(java_searches, 0);

  // Four ways to spoil a good pair of files: the library gone, a folder in its place (so existing
  // is not enough, it must be a file), a document that does not parse, and one that parses but
  // gives its library no artifact path.
  const std::vector<std::function<void()>> spoilers = {
      [&] { std::filesystem::remove(library); },
      [&] {
        std::filesystem::remove(library);
        // The file has to be removed first, since create_directories cannot make a folder where a
        // regular file already stands.
        std::filesystem::create_directories(library);
      },
      [&] { testing::write_file(stored, "{not json"); },
      [&] { testing::write_file(stored, R"({"libraries":[{"name":"g:a:1"}]})"); },
  };
  for (std::size_t i = 0; i < spoilers.size(); ++i) {
    SCOPED_TRACE(i);
    // Each round starts from the good state again. remove_all rather than remove, and before the
    // write, because the second spoiler leaves a folder where the jar has to go.
    std::filesystem::remove_all(library);
    testing::write_file(stored, document);
    testing::write_file(library, "jar");
    spoilers[i]();
    auto installed = install();
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text(), "Java 17 bulunamadı.");
    // One search for each spoiled round: after the third, i is 2 and the count 3. The reuse above
    // added nothing.
    EXPECT_EQ(java_searches, static_cast<int>(i + 1));
    for (const auto& entry : std::filesystem::directory_iterator(dir / "minecraft/forge")) {
      EXPECT_EQ(entry.path(), stored);  // no staging folder
    }
  }
  // The locator would fail here too, but the version's error comes back instead, so the version is
  // checked before Java is looked for.
  EXPECT_EQ(loaders.install_loader(dir.path(), profile_with(Loader::Forge, "47.2.0/../x"), vanilla, locate_java, cancel,
                                   [](const std::string&) {})
                .error()
                .text(),
            "Fabric sürüm kimliği geçersiz.");
}

TEST(LoaderDispatch, VanillaTakesNoLoaderVersionAndHasNoDefinition) {
  // Two layers: the call succeeds, and the value it holds is an empty optional. Giving any version
  // for Vanilla is an error rather than being ignored.
  EXPECT_EQ(default_loader_version(Loader::Vanilla, "1.20.1", std::nullopt).value(), std::nullopt);
  EXPECT_EQ(default_loader_version(Loader::Vanilla, "1.20.1", "0.16.9").error().text(),
            "Vanilla için yükleyici sürümü verilmez.");
  EXPECT_EQ(LoaderDispatch().loader_definition("/data", Loader::Vanilla, "1.20.1", "").error().text(),
            "Vanilla için yükleyici tanımı yoktur.");
  const nlohmann::json vanilla = {{"id", "1.20.1"}};
  EXPECT_EQ(merge_loader_version(Loader::Vanilla, vanilla, nullptr, "1.20.1").value(), vanilla);
}

// The record is compared as text, so key order and spacing count. It takes the id and "abc" from
// the manifest entry but neither "u" nor "release", and an absent loader version is written as
// null, not left out. The game folder is not made beforehand, so the write must cope without it.
TEST(LoaderDispatch, TheInstallRecordNamesWhatTheProfileWasLaunchedWith) {
  TempDir dir;
  const Profile profile = profile_with(Loader::Vanilla, {});
  ASSERT_TRUE(LoaderDispatch().write_install_record(dir.path(), profile, ManifestVersion{"1.20.1", "u", "abc", "release"}));
  EXPECT_EQ(read_file_text(profile_game_dir(dir.path(), profile) / ".zenvarlauncher-install.json"),
            R"({"version":"1.20.1","sha1":"abc","loader":"Vanilla","loader_version":null})");
}

// A staging folder that a killed install left goes when the next install starts in that loader
// folder; one an install of this process still holds stays, and so does anything not named as the
// launcher names its staging folders.
TEST(InstallStaging, LeftoversGoWhenTheNextInstallStartsAndHeldFoldersStay) {
  TempDir dir;
  const std::filesystem::path forge = dir.path() / "minecraft" / "forge";
  const std::filesystem::path leftover = forge / (".install-" + Uuid::random_v4().to_string());
  testing::write_file(leftover / "installer.jar", "partial");
  // Near misses that have to survive: the prefix without a UUID, the prefix with the UUID in its
  // other spelling, a stored document, and a perfectly formed staging name that lies in another
  // loader's folder.
  const std::vector<std::filesystem::path> others = {
      forge / ".install-notes", forge / (".install-" + Uuid::random_v4().to_simple()),
      forge / ("forge-1.20.1-47.2.0.json"), dir.path() / "minecraft" / "neoforge" / leftover.filename()};
  for (const auto& other : others) testing::write_file(other, "x");

  auto running = InstallStaging::create(forge);
  ASSERT_TRUE(running) << running.error().text();
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(std::filesystem::is_directory(running->path()));
  EXPECT_TRUE(is_install_staging_name(running->path().filename().native()));
  for (const auto& other : others) EXPECT_TRUE(std::filesystem::exists(other)) << other;

  // A second install meanwhile leaves the first one's folder alone; each goes when its install ends.
  auto next = InstallStaging::create(forge);
  ASSERT_TRUE(next) << next.error().text();
  EXPECT_TRUE(std::filesystem::is_directory(running->path()));
  // Copied now, because the assignments below destroy the objects that path() is asked of.
  const std::filesystem::path first = running->path();
  const std::filesystem::path second = next->path();
  // Putting an error into the result destroys the staging object it held, just as the end of an
  // install would, and that is what removes the folder.
  running = std::unexpected(Error("ended"));
  next = std::unexpected(Error("ended"));
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(second));
}

}  // namespace
}  // namespace zenvar

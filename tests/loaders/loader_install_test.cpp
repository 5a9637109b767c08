// Each loader installed from the offline mirror and its stand-in game launched with the real
// Java, as a player's launch does it; then launched again with nothing fetched or run.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/installed_versions.h"
#include "game/version_store.h"
#include "loader_fixture.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::LoaderLaunches;
using testing::read_file_text;

std::vector<std::string> lines_after(const std::string& text, std::string_view marker) {
  std::vector<std::string> lines;
  // The value is the line right below the marker: "--classpath\na.jar:b.jar\n" gives a.jar and
  // b.jar. Without the marker the list stays empty, which is why callers assert a size before they
  // index it.
  std::size_t start = text.find(std::string(marker) + "\n");
  if (start == std::string::npos) return lines;
  start += marker.size() + 1;
  const std::size_t end = text.find('\n', start);
  // The view points into the caller's text, which may be a temporary; each piece is copied into
  // the result before the call returns. A value on an unterminated last line runs to the end of
  // the text.
  std::string_view value(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
  // Splits at each colon and returns with the piece that has none after it. For "a:b" the first
  // pass adds "a" and moves to 2, the second adds "b" and returns; an empty value gives one empty
  // string.
  for (std::size_t from = 0;;) {
    const std::size_t colon = value.find(':', from);
    lines.emplace_back(value.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from));
    if (colon == std::string_view::npos) return lines;
    from = colon + 1;
  }
}

class LoaderInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so tests can use launches_ without a
    // null check.
    auto started = LoaderLaunches::start();
    ASSERT_TRUE(started) << started.error().text();
    launches_ = std::move(*started);
  }

  // Read from disk at each call, so after a repeated launch it shows the file as it is then.
  std::string arguments() const { return read_file_text(launches_->game_dir() / "arguments.txt"); }
  std::string game_log() const { return read_file_text(launches_->game_dir() / "zenvarlauncher-game.log"); }
  std::vector<std::string> class_path() const { return lines_after(arguments(), "--classpath"); }
  fs::path libraries() const { return launches_->data_dir() / "minecraft" / "libraries"; }
  // Matches only the start of the status, so a step of either loader counts whatever its number
  // and total.
  bool ran_a_processor() const { return launches_->reported_starting("Forge hazırlanıyor: adım") ||
                                        launches_->reported_starting("NeoForge hazırlanıyor: adım"); }

  // A second launch of the same profile: the game runs again, nothing is downloaded (but the
  // requests a loader makes on every launch) and no installer program runs.
  void expect_second_launch_reuses_everything(std::size_t requests_per_launch) {
    // Taken before the launch, since the counter already includes the requests of the install.
    const std::size_t before = launches_->services().requests_served();
    // A failed launch ends only this helper; the calling test goes on with its next statement.
    ASSERT_TRUE(launches_->launch(profile_loader_, profile_version_));
    // An exact count, so an unexpected download fails and so does a skipped request that the
    // loader is expected to make.
    EXPECT_EQ(launches_->services().requests_served(), before + requests_per_launch);
    // The first Forge or NeoForge launch did report such steps, so this check depends on the
    // reports covering the latest launch alone.
    EXPECT_FALSE(ran_a_processor());
    EXPECT_FALSE(launches_->reported("OptiFine istemciye uygulanıyor…"));
    EXPECT_TRUE(launches_->reported("Oyun kapandı. Yeniden oynamaya hazır."));
  }

  std::unique_ptr<LoaderLaunches> launches_;
  // Placeholders until a test sets both; a test names the version here so that the repeated launch
  // doesn't have to look up the list's default.
  Loader profile_loader_ = Loader::Vanilla;
  std::optional<std::string> profile_version_;
};

// Passing no version makes the launch take the service's default, which the cached file names then
// have to carry.
TEST_F(LoaderInstall, FabricAndQuiltLaunchThroughTheirLoaderWithTheirLibrariesFirst) {
  struct Case {
    Loader loader;
    std::string version;  // the list's default, taken when the profile names none
    std::string entry_class;
    std::string loader_jar;
  };
  const std::string mc = launches_->version().id;
  const Case cases[] = {
      {Loader::Fabric, std::string(testing::kFakeFabricLoader), "net.fabricmc.loader.impl.launch.knot.KnotClient",
       "net/fabricmc/fabric-loader/0.16.10/fabric-loader-0.16.10.jar"},
      {Loader::Quilt, std::string(testing::kFakeQuiltLoader), "org.quiltmc.loader.impl.launch.knot.KnotClient",
       "org/quiltmc/quilt-loader/0.27.1/quilt-loader-0.27.1.jar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(loader_name(c.loader));
    auto launched = launches_->launch(c.loader, std::nullopt);
    ASSERT_TRUE(launched) << launched.error().text();
    EXPECT_TRUE(launches_->reported(std::string(loader_name(c.loader)) + " hazırlanıyor…"));
    EXPECT_NE(game_log().find("Loader entry: " + c.entry_class), std::string::npos) << game_log();
    const std::vector<std::string> entries = class_path();
    ASSERT_GE(entries.size(), 3u);
    // Order matters because Java takes a class from the first entry that has it: the loader's jar
    // leads, the intermediary jar follows and the vanilla client jar comes last.
    EXPECT_EQ(entries[0], (libraries() / c.loader_jar).string());
    EXPECT_EQ(entries[1], (libraries() / ("net/fabricmc/intermediary/" + mc + "/intermediary-" + mc + ".jar")).string());
    EXPECT_EQ(entries.back(), (launches_->data_dir() / "minecraft/versions" / mc / (mc + ".jar")).string());
    const std::string word = c.loader == Loader::Fabric ? "fabric" : "quilt";
    // The cached profile carries every library's digest, the one its ".sha1" companion gave too.
    const nlohmann::json cache = nlohmann::json::parse(
        read_file_text(launches_->data_dir() / "minecraft" / word / (word + "-loader-" + c.version + "-" + mc + ".json")));
    // 40 is the length of a SHA-1 digest in hex.
    for (const nlohmann::json& library : cache["libraries"]) {
      EXPECT_EQ(library["sha1"].get<std::string>().size(), 40u) << library.dump();
    }
    EXPECT_TRUE(fs::exists(launches_->data_dir() / "minecraft/installations" / (mc + "-" + word + "-" + c.version + ".json")));
    EXPECT_TRUE(fs::is_directory(launches_->game_dir() / "mods"));
  }
  // Named version: one request per launch, the profile's; its libraries are all in place.
  profile_loader_ = Loader::Fabric;
  // Quilt was launched last, so this repeat also shows that installing it left Fabric's files in
  // place.
  profile_version_ = std::string(testing::kFakeFabricLoader);
  expect_second_launch_reuses_everything(1);
}

// Runs both loaders through the same checks in one data folder, so the second install happens
// beside the first.
TEST_F(LoaderInstall, ForgeAndNeoForgeRunTheirProcessorsThenLaunchThePatchedGame) {
  struct Case {
    Loader loader;
    std::string version;
    std::string entry_class;
    std::string patched;  // the processor's patched client jar, relative to the libraries
  };
  const std::string mc = launches_->version().id;
  const Case cases[] = {
      {Loader::Forge, std::string(testing::kFakeForge), "net.minecraftforge.bootstrap.ForgeBootstrap",
       "net/minecraftforge/forge/" + mc + "-54.1.0/forge-" + mc + "-54.1.0-client.jar"},
      {Loader::NeoForge, std::string(testing::kFakeNeoForge), "net.neoforged.fml.startup.Client",
       "net/neoforged/neoforge/21.4.10/neoforge-21.4.10-client.jar"},
  };
  for (const Case& c : cases) {
    const std::string name(loader_name(c.loader));
    const std::string word = c.loader == Loader::Forge ? "forge" : "neoforge";
    SCOPED_TRACE(name);
    auto launched = launches_->launch(c.loader, std::nullopt);
    ASSERT_TRUE(launched) << launched.error().text();
    // The library count and both processor steps must each be reported with these totals, so a
    // skipped step or a changed library set shows up here.
    for (const std::string& status : {name + " " + c.version + " kurulum programı indiriliyor…",
                                      name + " kütüphaneleri: 6 / 6", name + " hazırlanıyor: adım 1 / 2",
                                      name + " hazırlanıyor: adım 2 / 2"}) {
      EXPECT_TRUE(launches_->reported(status)) << status;
    }
    EXPECT_NE(game_log().find("Loader entry: " + c.entry_class), std::string::npos) << game_log();
    // This line comes from the running game, so it shows that the patched jar was really loaded
    // and not merely written to disk.
    EXPECT_NE(game_log().find("Patched library: " + name + " " + c.version), std::string::npos) << game_log();
    const std::vector<std::string> entries = class_path();
    ASSERT_GE(entries.size(), 4u);
    // The universal jar leads and the processor's patched client follows, both ahead of the
    // vanilla jar, which still closes the class path.
    EXPECT_NE(entries[0].find("-universal.jar"), std::string::npos) << entries[0];
    EXPECT_EQ(entries[1], (libraries() / c.patched).string());
    EXPECT_EQ(entries.back(), (launches_->data_dir() / "minecraft/versions" / mc / (mc + ".jar")).string());
    EXPECT_NE(arguments().find("--launchTarget\n" + word + "client\n"), std::string::npos) << arguments();
    EXPECT_TRUE(fs::exists(launches_->data_dir() / "minecraft" / word / (word + "-" + mc + "-" + c.version + ".json")));
    // The staging folder went with the install.
    for (const auto& entry : fs::directory_iterator(launches_->data_dir() / "minecraft" / word)) {
      // Install folders are recognised by their name prefix; one left behind would mean that the
      // install didn't clean up after itself.
      EXPECT_FALSE(entry.path().filename().string().starts_with(".install-")) << entry.path();
    }
  }
  profile_loader_ = Loader::NeoForge;
  profile_version_ = std::string(testing::kFakeNeoForge);
  expect_second_launch_reuses_everything(0);

  // Both are listed as installed; removing one takes its stored document and receipt only.
  const LoaderDispatch loaders;
  const std::vector<ManifestVersion> versions{launches_->version()};
  // Scans the data folder anew at every call, so the same lambda serves before and after the
  // removal.
  const auto listed = [&] {
    std::vector<Combination> combinations;
    for (const InstalledVersion& installed : prepare_installation(launches_->data_dir(), {}, versions, loaders)) {
      combinations.push_back(installed.combination);
    }
    return combinations;
  };
  const Combination forge{mc, Loader::Forge, std::string(testing::kFakeForge)};
  const Combination neoforge{mc, Loader::NeoForge, std::string(testing::kFakeNeoForge)};
  // Exactly one, so a combination listed twice fails as well as a missing one.
  EXPECT_EQ(std::ranges::count(listed(), forge), 1);
  EXPECT_EQ(std::ranges::count(listed(), neoforge), 1);
  ASSERT_TRUE(remove_version_files(launches_->data_dir(), forge, loaders));
  EXPECT_FALSE(fs::exists(launches_->data_dir() / "minecraft/forge" / ("forge-" + mc + "-54.1.0.json")));
  EXPECT_EQ(std::ranges::count(listed(), forge), 0);
  EXPECT_EQ(std::ranges::count(listed(), neoforge), 1);
  // The patched jar stays in the shared libraries folder after Forge itself is gone from the list.
  EXPECT_TRUE(fs::exists(libraries() / cases[0].patched));
}

// A file the loader's installer made that no longer matches its digest (cut off, say) is made
// again by running the installer once more, and the launch goes on: the processor's patched jar
// and the library the installer carries alike.
TEST_F(LoaderInstall, ADamagedFileTheInstallerMadeIsMadeAgainAndTheLaunchGoesOn) {
  // Named outright, so each relaunch below asks for the very version whose files were damaged.
  const std::string version(testing::kFakeForge);
  auto installed = launches_->launch(Loader::Forge, version);
  ASSERT_TRUE(installed) << installed.error().text();
  const std::vector<std::string> entries = class_path();
  ASSERT_GE(entries.size(), 2u);
  // The second entry is the processor's output and the first is the jar carried by the installer.
  // Each is repaired before the next is cut, so the two cases don't mix.
  for (const fs::path& file : {fs::path(entries[1]), fs::path(entries[0])}) {
    SCOPED_TRACE(file.filename().string());
    const std::string whole = read_file_text(file);
    // Half the length leaves a file that exists and isn't empty, so a check for mere presence
    // would miss the damage.
    fs::resize_file(file, whole.size() / 2);
    auto launched = launches_->launch(Loader::Forge, version);
    ASSERT_TRUE(launched) << launched.error().text();
    // Compares the whole content with the copy taken before the cut, so the installer has to
    // produce the same bytes on each run.
    EXPECT_EQ(read_file_text(file), whole);
    EXPECT_TRUE(launches_->reported("Forge " + version + " kurulum programı indiriliyor…"));
    EXPECT_TRUE(launches_->reported("Oyun kapandı. Yeniden oynamaya hazır."));
  }
}

// With no version given the default build is taken, and the paths below show it to be HD_U+J3.
TEST_F(LoaderInstall, OptiFineRunsItsPatcherAndLaunchesThroughTheLaunchwrapper) {
  auto launched = launches_->launch(Loader::OptiFine, std::nullopt);
  ASSERT_TRUE(launched) << launched.error().text();
  EXPECT_TRUE(launches_->reported("OptiFine HD_U J3 indiriliyor…"));
  EXPECT_TRUE(launches_->reported("OptiFine istemciye uygulanıyor…"));
  EXPECT_NE(game_log().find("Loader entry: net.minecraft.launchwrapper.Launch"), std::string::npos) << game_log();
  EXPECT_NE(game_log().find("Patched library: OptiFine"), std::string::npos);
  const std::string mc = launches_->version().id;
  const std::vector<std::string> entries = class_path();
  ASSERT_GE(entries.size(), 3u);
  // One build is spelled three ways: "HD_U J3" in the status, "HD_U_J3" in library paths and
  // "HD_U+J3" as the version in the profile and the stored file name.
  EXPECT_EQ(entries[0], (libraries() / ("optifine/OptiFine/" + mc + "_HD_U_J3/OptiFine-" + mc + "_HD_U_J3.jar")).string());
  EXPECT_EQ(entries[1], (libraries() / "optifine/launchwrapper-of/2.3/launchwrapper-of-2.3.jar").string());
  // The launchwrapper is only the entry class; this argument is what makes it load OptiFine.
  EXPECT_NE(arguments().find("--tweakClass\noptifine.OptiFineTweaker\n"), std::string::npos) << arguments();
  EXPECT_TRUE(fs::exists(launches_->data_dir() / "minecraft/optifine" / ("optifine-" + mc + "-HD_U+J3.json")));

  profile_loader_ = Loader::OptiFine;
  profile_version_ = "HD_U+J3";
  expect_second_launch_reuses_everything(0);
}

}  // namespace
}  // namespace zenvar

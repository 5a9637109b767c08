#include "loaders/loader_dispatch.h"

#include <gtest/gtest.h>

#include "profiles/profile_folders.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::TempDir;

Profile profile_with(Loader loader, std::optional<std::string> loader_version) {
  Profile profile;
  profile.id = *Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
  profile.version = "1.20.1";
  profile.loader = loader;
  profile.loader_version = std::move(loader_version);
  return profile;
}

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

TEST(LoaderDispatch, TheInstallRecordNamesWhatTheProfileWasLaunchedWith) {
  TempDir dir;
  const Profile profile = profile_with(Loader::Vanilla, {});
  ASSERT_TRUE(LoaderDispatch().write_install_record(dir.path(), profile, ManifestVersion{"1.20.1", "u", "abc", "release"}));
  EXPECT_EQ(read_file_text(profile_game_dir(dir.path(), profile) / ".zenvarlauncher-install.json"),
            R"({"version":"1.20.1","sha1":"abc","loader":"Vanilla","loader_version":null})");
}

}  // namespace
}  // namespace zenvar

#include "commands/loader_commands.h"

#include <gtest/gtest.h>

#include "support/fake_https_server.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

TEST(LoaderCommands, TheLoaderListIsAskedOnlyForAnOfficialVersion) {
  testing::FakeHttpsServer server;
  const testing::ScopedHttpTestHooks hooks(server);
  server.on("meta.quiltmc.org", "/v3/versions/loader/1.21.4",
            testing::Answer{.body = R"([{"loader":{"version":"0.27.1"}},{"loader":{"version":"0.28.0-beta.1"}}])"});
  const std::vector<ManifestVersion> versions{{"1.21.4", "u", "s", "release"}};
  EXPECT_EQ(loader_versions_answer(versions, "1.21.4", Loader::Quilt).value(),
            R"({"versions":[{"version":"0.28.0-beta.1","stable":false},{"version":"0.27.1","stable":true}],)"
            R"("default_version":"0.27.1"})");
  EXPECT_EQ(loader_versions_answer(versions, "1.21.5", Loader::Quilt).error().text(),
            "Desteklenen bir Minecraft sürümü seçin.");
  EXPECT_EQ(loader_versions_answer(versions, "1.21.4", Loader::Vanilla).error().text(),
            "Vanilla için yükleyici sürümü yoktur.");
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(LoaderCommands, EachProfileGetsItsInstallationStatus) {
  testing::TempDir dir;
  const testing::SyntheticVersion version;
  version.write_installed(dir.path());
  Profile installed;
  installed.id = *Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
  installed.version = version.id();
  Profile missing = installed;
  missing.id = *Uuid::parse("1f8fad5b-d9cb-469f-a165-70867728950e");
  missing.version = "1.19";
  const std::vector<Profile> profiles{installed, missing};
  const std::vector<ManifestVersion> versions{version.manifest_entry()};
  EXPECT_EQ(profile_statuses_answer(dir.path(), profiles, versions),
            R"({"0f8fad5b-d9cb-469f-a165-70867728950e":"installed","1f8fad5b-d9cb-469f-a165-70867728950e":"not_installed"})");
  EXPECT_EQ(profile_statuses_answer(dir.path(), {}, versions), "{}");
}

}  // namespace
}  // namespace zenvar

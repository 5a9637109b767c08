#include "loaders/install_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::SyntheticVersion;
using testing::TempDir;

class InstallStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    version_.write_installed(dir_.path());
    profile_.version = version_.id();
  }
  ProfileStatus status() const {
    const ManifestVersion entry = version_.manifest_entry();
    return check_install_record(dir_.path(), profile_, std::span(&entry, 1));
  }
  fs::path version_file(const std::string& extension) const {
    return dir_ / "minecraft/versions" / version_.id() / (version_.id() + extension);
  }

  TempDir dir_;
  const SyntheticVersion version_;
  Profile profile_;
};

TEST_F(InstallStatus, AVanillaProfileIsInstalledWhileItsFilesAreWholeAndCurrent) {
  EXPECT_EQ(status(), ProfileStatus::Installed);
  // A version file that differs from the manifest's is an update; a jar of another size too.
  testing::write_file(version_file(".json"), version_.document_text() + " ");
  EXPECT_EQ(status(), ProfileStatus::UpdateAvailable);
  version_.write_installed(dir_.path());
  testing::write_file(version_file(".jar"), "x");
  EXPECT_EQ(status(), ProfileStatus::UpdateAvailable);
  // An empty jar, a missing asset index or library: not installed.
  testing::write_file(version_file(".jar"), "");
  EXPECT_EQ(status(), ProfileStatus::NotInstalled);
  version_.write_installed(dir_.path());
  fs::remove(dir_ / "minecraft/assets/indexes/5.json");
  EXPECT_EQ(status(), ProfileStatus::NotInstalled);
  version_.write_installed(dir_.path());
  fs::remove(dir_ / version_.library_path(0));
  EXPECT_EQ(status(), ProfileStatus::NotInstalled);
  // A version missing from the list skips the digest and receipt steps.
  version_.write_installed(dir_.path());
  testing::write_file(version_file(".json"), version_.document_text() + " ");
  EXPECT_EQ(check_install_record(dir_.path(), profile_, {}), ProfileStatus::Installed);
}

TEST_F(InstallStatus, ALoaderProfileNeedsItsStoredDocumentToMerge) {
  profile_.loader = Loader::Fabric;
  EXPECT_EQ(status(), ProfileStatus::NotInstalled);  // no loader version
  profile_.loader_version = "0.16.10";
  EXPECT_EQ(status(), ProfileStatus::NotInstalled);  // nothing stored
  const fs::path stored = dir_ / "minecraft/fabric" / ("fabric-loader-0.16.10-" + version_.id() + ".json");
  testing::write_file(stored, R"({"id":"fabric-loader-0.16.10-1.20.1","inheritsFrom":"1.19"})");
  EXPECT_EQ(status(), ProfileStatus::UpdateAvailable);  // does not merge
}

}  // namespace
}  // namespace zenvar

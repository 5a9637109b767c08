/*
 * Checks which game versions the launcher reports as installed in a data folder. The fixture
 * writes one synthetic version into a temporary folder, and each test then changes a single input,
 * such as the manifest entries, a receipt, a loader profile or the player's profiles, before it
 * asks for the listing or checks one combination directly. The manifest entries are fixture state
 * that tests edit in place, so an edit counts for every later call in that test.
 */
#include "game/installed_versions.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "foundation/files.h"
#include "game/version_store.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

using testing::SyntheticVersion;
using testing::TempDir;
using testing::write_file;

// Loaders whose definitions are the Fabric profiles under minecraft/fabric.
class FabricFolderLoaders final : public LoaderProfiles {
 public:
  // A missing or unreadable file comes back as an error, but text that is not JSON makes parse
  // throw, so a test must store valid JSON here.
  Result<Definition> loader_definition(const std::filesystem::path& data_dir, Loader, std::string_view game_version,
                                       std::string_view loader_version) const override {
    const auto path = data_dir / "minecraft" / "fabric" /
                      ("fabric-loader-" + std::string(loader_version) + "-" + std::string(game_version) + ".json");
    auto text = read_file(path);
    if (!text) return std::unexpected(text.error());
    return Definition{path, nlohmann::json::parse(*text)};
  }
  // Handing back the vanilla definition unchanged means a Fabric combination needs no game files
  // beyond those the fixture has already written.
  Result<nlohmann::json> merge_loader_profile(Loader, const nlohmann::json& vanilla, const nlohmann::json&,
                                              std::string_view, std::string_view) const override {
    return vanilla;
  }
};

class InstalledVersionsTest : public ::testing::Test {
 protected:
  void SetUp() override { version_.write_installed(dir_.path()); }
  std::vector<InstalledVersion> installed(std::vector<Profile> profiles = {}) {
    return prepare_installation(dir_.path(), profiles, versions_, loaders_);
  }
  // Each call draws a new id, so two profiles made with the same arguments differ by id alone.
  Profile profile(ProfileKind kind, Loader loader = Loader::Vanilla, std::optional<std::string> loader_version = {}) {
    Profile profile;
    profile.id = Uuid::random_v4();
    profile.kind = kind;
    profile.name = "P";
    profile.version = version_.id();
    profile.loader = loader;
    profile.loader_version = std::move(loader_version);
    return profile;
  }
  Combination vanilla() const { return Combination{version_.id(), Loader::Vanilla, std::nullopt}; }

  TempDir dir_;
  SyntheticVersion version_;
  // Built from version_, which must therefore stay declared above it.
  std::vector<ManifestVersion> versions_{version_.manifest_entry()};
  FabricFolderLoaders loaders_;
};

TEST_F(InstalledVersionsTest, AVerifiedVersionFolderIsListedWithoutAReceipt) {
  EXPECT_EQ(installed(), (std::vector<InstalledVersion>{{vanilla(), std::nullopt}}));
  // The folder is still complete on disk; without a manifest entry to check it against, it is not
  // listed.
  versions_.clear();
  EXPECT_TRUE(installed().empty());
}

TEST_F(InstalledVersionsTest, AReceiptMustMatchWhenThereIsOne) {
  const auto receipt = dir_ / "minecraft/installations/1.20.1-vanilla-none.json";
  // The files are intact, so the unreadable receipt alone hides the version.
  write_file(receipt, "not json");
  EXPECT_TRUE(installed().empty());

  ASSERT_TRUE(record_installation(dir_.path(), profile(ProfileKind::Custom), version_.manifest_entry(), nullptr, loaders_));
  EXPECT_EQ(installed().size(), 1U);
  // Still 40 hex digits, so the entry is well formed and fails only because it no longer agrees
  // with the installation.
  versions_[0].sha1 = std::string(40, '0');
  EXPECT_FALSE(check_installation(dir_.path(), vanilla(), versions_[0], loaders_));
}

// A FIFO where a receipt or a loader profile is looked for never makes the listing wait.
TEST_F(InstalledVersionsTest, AFifoAmongTheRecordsIsPassedOver) {
  std::filesystem::create_directories(dir_ / "minecraft/installations");
  std::filesystem::create_directories(dir_ / "minecraft/fabric");
  // Opening a FIFO for reading blocks until a writer appears, and none ever does here. Unlike the
  // unreadable text above, it counts as no receipt at all.
  ASSERT_EQ(::mkfifo((dir_ / "minecraft/installations/1.20.1-vanilla-none.json").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir_ / "minecraft/fabric/fabric-loader-0.15.11-1.20.1.json").c_str(), 0600), 0);
  EXPECT_EQ(installed(), (std::vector<InstalledVersion>{{vanilla(), std::nullopt}}));
}

TEST_F(InstalledVersionsTest, QuickProfilesNameTheirCombinationOnce) {
  const Profile custom = profile(ProfileKind::Custom);
  const Profile first_quick = profile(ProfileKind::Quick);
  const Profile second_quick = profile(ProfileKind::Quick);
  // The custom profile comes first yet gives no quick_id; of the two quick ones, the earlier wins.
  const auto listed = installed({custom, first_quick, second_quick});
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0].quick_id, first_quick.id);
  EXPECT_EQ(serialize_installed_versions(listed),
            R"([{"mc":"1.20.1","loader":"Vanilla","loader_version":null,"quick_id":")" + first_quick.id.to_string() +
                R"("}])");
}

TEST_F(InstalledVersionsTest, FabricLoaderProfilesAreCandidates) {
  write_file(dir_ / "minecraft/fabric/fabric-loader-0.15.11-1.20.1.json",
             R"({"id":"fabric-loader-0.15.11-1.20.1","inheritsFrom":"1.20.1"})");
  // This id has no loader version between the prefix and the game version, so it adds no third
  // entry.
  write_file(dir_ / "minecraft/fabric/odd.json", R"({"id":"fabric-loader-1.20.1","inheritsFrom":"1.20.1"})");
  const auto listed = installed();
  ASSERT_EQ(listed.size(), 2U);
  EXPECT_EQ(listed[0].combination, (Combination{"1.20.1", Loader::Fabric, "0.15.11"}));
  EXPECT_EQ(listed[1].combination, vanilla());
}

TEST_F(InstalledVersionsTest, AMismatchedManifestEntryIsNotInstalled) {
  // The copy keeps the right SHA-1, so the differing id alone causes the refusal.
  ManifestVersion other = versions_[0];
  other.id = "1.20.2";
  EXPECT_FALSE(check_installation(dir_.path(), vanilla(), other, loaders_));
}

}  // namespace
}  // namespace zenvar

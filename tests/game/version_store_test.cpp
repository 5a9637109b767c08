/*
 * Follows an installed version through its life on disk: the path of its receipt, the list of its
 * files with SHA-1 digests, the recorded receipt, a later check of the files, and their removal.
 * The fixture writes a whole synthetic version into a temporary folder before each of its tests,
 * which then damage one thing and compare the error text. The stages feed each other: the list
 * from verify_version_files is what verify_installation_files checks and what the receipt must
 * contain. A fake stands in for the loaders, so their definitions are plain local files.
 */
#include "game/version_store.h"

#include <gtest/gtest.h>

#include "foundation/digest.h"
#include "foundation/files.h"
#include "game/verified_store.h"
#include "support/read_errors.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

using testing::read_file_text;
using testing::SyntheticVersion;
using testing::TempDir;
using testing::write_file;

// Loaders with a definition file at a given place and a merge that only renames the document.
class FakeLoaders final : public LoaderProfiles {
 public:
  explicit FakeLoaders(std::filesystem::path definition) : definition_(std::move(definition)) {}
  Result<Definition> loader_definition(const std::filesystem::path&, Loader, std::string_view,
                                       std::string_view) const override {
    // The file is read at call time, so a missing one comes back as an error result. Malformed
    // JSON would throw from parse instead, so a test has to write valid text.
    auto text = read_file(definition_);
    if (!text) return std::unexpected(text.error());
    return Definition{definition_, nlohmann::json::parse(*text)};
  }
  Result<nlohmann::json> merge_loader_profile(Loader, const nlohmann::json& vanilla, const nlohmann::json& definition,
                                              std::string_view, std::string_view) const override {
    // Everything except the main class is kept from the vanilla document, so the merged version
    // needs the same libraries and assets as the vanilla one.
    nlohmann::json merged = vanilla;
    merged["mainClass"] = definition.at("mainClass");
    return merged;
  }

 private:
  std::filesystem::path definition_;
};

class VersionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { version_.write_installed(data()); }
  std::filesystem::path data() const { return dir_.path(); }
  Profile profile(Loader loader = Loader::Vanilla, std::optional<std::string> loader_version = std::nullopt) const {
    Profile profile;
    // Each call draws a new id, so two profiles from this helper are never the same entry even
    // when their versions match.
    profile.id = Uuid::random_v4();
    profile.name = "P";
    profile.version = version_.id();
    profile.loader = loader;
    profile.loader_version = std::move(loader_version);
    return profile;
  }
  Combination vanilla() const { return Combination{version_.id(), Loader::Vanilla, std::nullopt}; }

  TempDir dir_;
  SyntheticVersion version_;
  // Points at no file, so a vanilla test that asked for a loader definition by mistake would get a
  // failed result.
  FakeLoaders no_loaders_{"/nonexistent"};
};

// Nothing is read or written here; "/data" serves only as a prefix for computed paths. The file
// name joins version, loader and loader version with hyphens, and "none" fills the last place when
// there is no loader version.
TEST(VersionIds, ReceiptPathsAndQuickEntries) {
  const std::filesystem::path data = "/data";
  EXPECT_EQ(installation_path(Combination{"1.20.1", Loader::Vanilla, std::nullopt}, data).value(),
            "/data/minecraft/installations/1.20.1-vanilla-none.json");
  EXPECT_EQ(installation_path(Combination{"1.20.1", Loader::Fabric, "0.15.11"}, data).value(),
            "/data/minecraft/installations/1.20.1-fabric-0.15.11.json");
  EXPECT_EQ(installation_path(Combination{"1.20.1", Loader::Vanilla, "1"}, data).error().text(),
            "Vanilla için yükleyici sürümü verilmez.");
  // The Minecraft version obeys the same id rule as a loader version, even for Vanilla, since it
  // becomes part of a file name where "a/b" would add a folder.
  for (const std::string& bad : {std::string(101, 'a'), std::string(".."), std::string("1 2"), std::string("a/b")}) {
    EXPECT_EQ(checked_loader_version(Combination{bad, Loader::Vanilla, std::nullopt}).error().text(),
              "Fabric sürüm kimliği geçersiz.")
        << bad;
  }
  const Profile quick = new_quick_entry(Combination{"1.20.1", Loader::Fabric, "0.15.11"});
  EXPECT_EQ(quick.name, "Minecraft 1.20.1 · Fabric");
  EXPECT_EQ(quick.kind, ProfileKind::Quick);
  EXPECT_EQ(profile_combination(quick), (Combination{"1.20.1", Loader::Fabric, "0.15.11"}));
  // A quick entry keeps its combination through a round trip but gets a fresh id each time, so the
  // id cannot be used to recognise the same combination.
  EXPECT_NE(quick.id, new_quick_entry(profile_combination(quick)).id);
}

TEST_F(VersionStoreTest, ListsEveryFileOfThisSystemSortedByPath) {
  auto files = verify_version_files(data(), vanilla(), version_.manifest_entry(), no_loaders_);
  ASSERT_TRUE(files) << files.error().text();
  std::vector<std::string> expected;
  for (const auto& [path, content] : version_.files()) expected.push_back(path);  // a std::map: sorted
  std::vector<std::string> listed;
  for (const ReceiptFile& file : *files) {
    listed.push_back(file.path);
    // The digest is worked out from the content in memory and not from what the listing claims. A
    // listed path that the synthetic version does not know makes at() throw, which also fails the
    // test.
    EXPECT_EQ(file.sha1, hex_digest(DigestAlgorithm::Sha1, version_.files().at(file.path))) << file.path;
  }
  EXPECT_EQ(listed, expected);
}

TEST_F(VersionStoreTest, RefusesWhatDoesNotAddUp) {
  ManifestVersion entry = version_.manifest_entry();
  ManifestVersion short_digest = entry;
  short_digest.sha1.pop_back();
  // With the document gone, a check that opened it first would meet a missing file. The digest
  // error therefore shows that the 39-character digest is refused before any reading. The files
  // are written again for the steps below.
  std::filesystem::remove(data() / "minecraft" / "versions" / version_.id() / (version_.id() + ".json"));
  EXPECT_EQ(testing::error_of(verify_version_files(data(), vanilla(), short_digest, no_loaders_)), "Geçersiz dosya özeti.");
  version_.write_installed(data());

  ManifestVersion other = entry;
  other.id = "1.20.2";
  EXPECT_EQ(testing::error_of(verify_version_files(data(), vanilla(), other, no_loaders_)), "Sürüm eşleşmiyor.");

  ManifestVersion upper = entry;
  // Hex digests match in either case. The cast to unsigned char is needed because toupper is
  // undefined for negative values.
  for (char& c : upper.sha1) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(verify_version_files(data(), vanilla(), upper, no_loaders_));

  // A trailing space leaves the JSON equal in meaning but changes its bytes, so it is the digest
  // and not the parser that refuses it.
  write_file(data() / "minecraft" / "versions" / version_.id() / (version_.id() + ".json"), version_.document_text() + " ");
  EXPECT_EQ(testing::error_of(verify_version_files(data(), vanilla(), entry, no_loaders_)), "Sürüm JSON bütünlüğü bozuk.");
}

TEST_F(VersionStoreTest, LibraryAndAssetEntriesFollowTheirRules) {
  struct Case {
    std::string name;
    std::function<void(nlohmann::json&, nlohmann::json& index)> change;
    const char* error;  // nullptr: listed
  };
  // Each row breaks one rule and leaves the rest intact. The bad asset hash, for instance, is 39
  // letters plus "g", so its length of 40 is right and only the last character is not hex.
  const Case cases[] = {
      {"missing natives classifier",
       [](nlohmann::json& d, nlohmann::json&) { d["libraries"][3]["downloads"]["classifiers"].erase("natives-linux"); },
       "Dosya tanımı eksik"},
      {"loader library without a path",
       [](nlohmann::json& d, nlohmann::json&) {
         d["libraries"].push_back({{"zenvarlauncher_loader", "forge"}, {"downloads", {{"artifact", {{"path", ""}}}}}});
       },
       nullptr},
      {"libraries not a list", [](nlohmann::json& d, nlohmann::json&) { d["libraries"] = nlohmann::json::object(); },
       "Kütüphane listesi eksik"},
      {"client sha1 missing", [](nlohmann::json& d, nlohmann::json&) { d["downloads"]["client"].erase("sha1"); },
       "Dosya tanımı eksik"},
      {"asset hash with g",
       [](nlohmann::json&, nlohmann::json& index) { index["objects"]["x"] = {{"hash", std::string(39, 'a') + "g"}}; },
       "Geçersiz kaynak özeti."},
      {"objects missing", [](nlohmann::json&, nlohmann::json& index) { index.erase("objects"); }, "Kaynak listesi eksik"},
  };
  for (const Case& c : cases) {
    // A folder of its own for each row, so that one row's edits cannot reach the next.
    TempDir dir;
    version_.write_installed(dir.path());
    nlohmann::json document = version_.document();
    nlohmann::json index = nlohmann::json::parse(version_.files().at("minecraft/assets/indexes/5.json"));
    c.change(document, index);
    const std::string index_text = index.dump();
    write_file(dir / "minecraft/assets/indexes/5.json", index_text);
    // The order matters: the index digest goes into the document before the document is dumped,
    // and the manifest entry then takes the digest of that final text. Otherwise a digest error
    // would hide the rule being tested.
    document["assetIndex"]["sha1"] = hex_digest(DigestAlgorithm::Sha1, index_text);
    const std::string text = document.dump();
    write_file(dir / "minecraft/versions" / version_.id() / (version_.id() + ".json"), text);
    ManifestVersion entry = version_.manifest_entry();
    entry.sha1 = hex_digest(DigestAlgorithm::Sha1, text);
    auto files = verify_version_files(dir.path(), vanilla(), entry, no_loaders_);
    EXPECT_EQ(testing::error_of(files), c.error ? c.error : "<read>") << c.name;
  }
}

TEST_F(VersionStoreTest, VerifiesRecordsAndCatchesChangedFiles) {
  auto files = verify_version_files(data(), vanilla(), version_.manifest_entry(), no_loaders_).value();
  // The flag is already set before the call, so the check has to stop even though every file is
  // intact.
  std::atomic<bool> cancel = true;
  EXPECT_EQ(verify_installation_files(data(), files, &cancel).error().text(), "İşlem iptal edildi.");

  ASSERT_TRUE(record_installation(data(), profile(), version_.manifest_entry(), nullptr, no_loaders_));
  const auto receipt = parse_install_receipt(read_file_text(data() / "minecraft/installations/1.20.1-vanilla-none.json"));
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->files, files);
  EXPECT_EQ(receipt->manifest_sha1, version_.manifest_entry().sha1);

  // The list was made before this change and still holds the old digest, so the check fails and
  // names the file by its path relative to the data folder.
  write_file(data() / version_.library_path(1), "changed content of the same library");
  EXPECT_EQ(verify_installation_files(data(), files, nullptr).error().text(),
            "Bütünlük kontrolü başarısız: " + version_.library_path(1));
}

TEST_F(VersionStoreTest, LoaderDefinitionsAreListedFromInsideTheDataFolderOnly) {
  const auto definition = data() / "minecraft" / "versions" / "fabric-loader-0.15.11-1.20.1" / "profile.json";
  write_file(definition, R"({"mainClass":"net.fabricmc.Knot"})");
  const Combination fabric{version_.id(), Loader::Fabric, "0.15.11"};
  auto files = verify_version_files(data(), fabric, version_.manifest_entry(), FakeLoaders(definition));
  ASSERT_TRUE(files) << files.error().text();
  // The definition is listed beside the vanilla files, with its path made relative to the data
  // folder.
  EXPECT_TRUE(std::ranges::any_of(*files, [](const ReceiptFile& file) {
    return file.path == "minecraft/versions/fabric-loader-0.15.11-1.20.1/profile.json";
  }));

  // This file exists and can be read, so its place outside the data folder is the only reason left
  // to refuse it.
  TempDir outside;
  write_file(outside / "profile.json", R"({"mainClass":"x"})");
  EXPECT_EQ(testing::error_of(verify_version_files(data(), fabric, version_.manifest_entry(),
                                                   FakeLoaders(outside / "profile.json"))),
            "Yükleyici tanımı veri klasörünün dışında");
}

TEST_F(VersionStoreTest, RemovingAVanillaVersionKeepsSharedFiles) {
  ASSERT_TRUE(record_installation(data(), profile(), version_.manifest_entry(), nullptr, no_loaders_));
  // Removal has to cope with a version that is already partly gone, so a missing jar must not stop
  // the receipt and the document from being deleted.
  std::filesystem::remove(data() / "minecraft/versions/1.20.1/1.20.1.jar");
  ASSERT_TRUE(remove_version_files(data(), vanilla(), no_loaders_));
  EXPECT_FALSE(std::filesystem::exists(data() / "minecraft/installations/1.20.1-vanilla-none.json"));
  EXPECT_FALSE(std::filesystem::exists(data() / "minecraft/versions/1.20.1/1.20.1.json"));
  // Libraries and assets lie in folders that other versions can use too, so they stay after the
  // removal.
  EXPECT_TRUE(std::filesystem::exists(data() / version_.library_path(0)));
  EXPECT_TRUE(std::filesystem::exists(data() / version_.asset_path(0)));
}

}  // namespace
}  // namespace zenvar

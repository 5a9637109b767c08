/*
 * Takes the performance pack from a choice of mods to files on disk. A selection is resolved into
 * a plan against the fake Modrinth servers, the plan is installed into a new profile or added to
 * one that exists, and the folders are then read back, partly through the ordinary mod functions.
 * Each profile's folder is named by its id under the shared data folder, so a test that needs a
 * second profile copies one and gives it a new id. Tests of failed installs also look for
 * leftovers.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "mods/mod_apply.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_plan_resolution.h"
#include "mods/mod_removal.h"
#include "mods/performance_install.h"
#include "mods/performance_pack.h"
#include "mods_fixture.h"
#include "support/mod_jars.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::ids_of;
using testing::kPerformancePackGameVersion;
using testing::read_file_text;
using testing::write_file;

// An asterisk marks a mod that is in the plan only as a requirement, so one comparison checks
// names, order and that flag: choosing Iris and Zoomify gives "Sodium*", choosing Sodium itself
// gives "Sodium".
std::vector<std::string> titles(const PerformancePlan& plan) {
  std::vector<std::string> out;
  for (const PerformancePackMod& mod : plan.mods) out.push_back(mod.title + (mod.dependency ? "*" : ""));
  return out;
}

class PerformancePackTest : public testing::ModsFixture {
 protected:
  PerformancePackTest() { fs::create_directories(data_); }

  // Must stay above fresh_: members are initialised in the order they are declared, and fresh_ is
  // built from this string.
  const std::string version_{kPerformancePackGameVersion};
  Profile fresh_ = fabric_profile(version_);
  // Follows the id of the profile given, unlike the fixture's game_dir(), which is tied to its
  // default 1.20.1 profile.
  fs::path instance(const Profile& profile) const { return data_ / "instances" / profile.id.to_string(); }
};

TEST_F(PerformancePackTest, ResolvesStableFabricReleasesWithTheirRequirementsInTitleOrder) {
  const PerformancePlan chosen = default_performance_selection(version_).value();
  EXPECT_EQ(titles(chosen), (std::vector<std::string>{"FerriteCore", "Lithium", "Sodium"}));
  // Index 2 is Sodium because the mods are sorted by title.
  EXPECT_EQ(chosen.mods[2].version_id, "SodR0611");
  EXPECT_TRUE(chosen.warnings.empty());
  const auto asked = requests_to(testing::kModrinthApiHost);
  // Compared as an ordered list, so the order of the parameters counts too. Only the first request
  // to the API is looked at.
  EXPECT_EQ(testing::decoded_query(asked.front()),
            (std::vector<std::pair<std::string, std::string>>{
                {"loaders", R"(["fabric"])"}, {"game_versions", R"(["1.21.1"])"}, {"include_changelog", "false"}}));

  // Iris asked for twice gives one entry, and the two requirements that nobody chose are added and
  // sorted in among the chosen mods by title.
  EXPECT_EQ(titles(resolve_performance_pack(version_, {"zoomify", "iris", "iris"}).value()),
            (std::vector<std::string>{"Config Kit*", "Iris Shaders", "Sodium*", "Zoomify"}));
  std::vector<std::string> all;
  for (const PerformanceCandidate& candidate : performance_candidates) all.emplace_back(candidate.key);
  EXPECT_EQ(resolve_performance_pack(version_, all)->mods.size(), 10u);
}

TEST_F(PerformancePackTest, RefusesBadChoicesAndVersions) {
  // Several cases sit on a border. Ten times "sodium" is refused with the text of an empty
  // selection, although a repeated key is otherwise merged; "Sodium" is unknown because keys are
  // matched with their case; and 1.20.1 is a well-formed version for which no compatible mod is
  // found.
  const struct {
    std::string version;
    std::vector<std::string> selection;
    std::string message;
  } cases[] = {
      {"..", {"sodium"}, "Fabric sürüm kimliği geçersiz."},
      {"1.21 1", {"sodium"}, "Fabric sürüm kimliği geçersiz."},
      {version_, {}, "En az bir mod seçin."},
      {version_, std::vector<std::string>(10, "sodium"), "En az bir mod seçin."},
      {version_, {"Sodium"}, "Bilinmeyen mod seçimi."},
      {"1.20.1", {"sodium", "lithium"}, "Bu Minecraft sürümü için uyumlu performans modu bulunamadı."},
  };
  for (const auto& c : cases) {
    const auto resolved = resolve_performance_pack(c.version, c.selection);
    // A case that resolves by mistake yields an empty string, so it fails as a plain mismatch and
    // error() is not called on a success.
    EXPECT_EQ(resolved ? "" : resolved.error().text(), c.message) << c.version;
  }
}

TEST_F(PerformancePackTest, InstallsIntoAFreshFabricProfile) {
  const PerformancePlan chosen = default_performance_selection(version_).value();
  ASSERT_TRUE(install_performance_pack(data_, fresh_, chosen, cancel_, status_));
  for (const testing::FakePlatformFile& file : testing::default_pack_files()) {
    EXPECT_EQ(read_file_text(instance(fresh_) / "mods" / file.name), file.bytes()) << file.name;
  }
  // This marker is written by an install into a new profile; adding the pack to an existing
  // profile leaves none, as a later test checks.
  const auto marker = nlohmann::json::parse(read_file_text(instance(fresh_) / ".zenvarlauncher-mods.json"));
  EXPECT_EQ(marker[0]["title"], "FerriteCore");
  // The statuses of every install in this test pile up in one list, so the first and last must be
  // checked before the next install adds its own.
  EXPECT_EQ(statuses_.front(), "FerriteCore indiriliyor…");
  std::uint64_t total = 0;
  for (const PerformancePackMod& mod : chosen.mods) total += mod.size;
  EXPECT_EQ(statuses_.back(), fmt::format("Modlar: {} / {}", total, total));
  EXPECT_TRUE(folder_names(data_ / ".install-staging").empty());

  // A new id is needed because the folder of fresh_ exists by now. Without a plan the install
  // still succeeds and makes an empty mods folder.
  Profile empty = fresh_;
  empty.id = Uuid::random_v4();
  ASSERT_TRUE(install_performance_pack(data_, empty, std::nullopt, cancel_, status_));
  // The install's record stays until the profile is listed, so that a launcher stopped before that
  // knows the folder for its own.
  EXPECT_EQ(folder_names(instance(empty)), (std::vector<std::string>{".zenvarlauncher-pack-install", "mods"}));
  EXPECT_TRUE(folder_names(instance(empty) / "mods").empty());

  // The same profile a second time: the existing folder alone is reason to refuse, even with the
  // same plan.
  EXPECT_EQ(install_performance_pack(data_, fresh_, chosen, cancel_, status_).error().text(),
            "Profil klasörü zaten var; var olan dosyalar korunuyor.");
  EXPECT_TRUE(folder_names(data_ / ".install-staging").empty());
  Profile vanilla = fresh_;
  // With a new id no folder stands in the way, so the refusal can only come from the loader.
  vanilla.id = Uuid::random_v4();
  vanilla.loader = Loader::Vanilla;
  EXPECT_EQ(install_performance_pack(data_, vanilla, chosen, cancel_, status_).error().text(),
            "Onaylı paket profil seçimiyle eşleşmiyor.");
  EXPECT_FALSE(fs::exists(instance(vanilla)));
}

TEST_F(PerformancePackTest, AFailedDownloadLeavesNoProfileBehind) {
  const PerformancePlan chosen = default_performance_selection(version_).value();
  // Replaces the CDN's answer after the plan was resolved. The body of 1,024,134 bytes is longer
  // than the size the plan expects, which ends the download.
  server_.on("cdn.modrinth.com", "/data/AANobbMI/versions/SodR0611/sodium-fabric-0.6.1.jar",
             testing::Answer{.body = testing::Body::pattern(1'024'134, 3)});
  EXPECT_EQ(install_performance_pack(data_, fresh_, chosen, cancel_, status_).error().text(),
            "sodium-fabric-0.6.1.jar indirilemedi "
            "(https://cdn.modrinth.com/data/AANobbMI/versions/SodR0611/sodium-fabric-0.6.1.jar): "
            "Mod boyutu beklenen değeri aşıyor.");
  // Sodium is last in the plan, so a profile folder filled mod by mod in place would still be here
  // after the failure.
  EXPECT_FALSE(fs::exists(instance(fresh_)));
  EXPECT_TRUE(folder_names(data_ / ".install-staging").empty());
}

TEST_F(PerformancePackTest, AddsToAnExistingProfileOnlyWhatIsMissing) {
  const PerformancePlan chosen = default_performance_selection(version_).value();
  const testing::FakePlatformFile sodium = testing::fake_mod_set_file("sodium-fabric-0.6.1.jar").value();
  // The same bytes under a name that differs only in case must count as the pack's Sodium, so no
  // second copy is added.
  write_file(instance(fresh_) / "mods" / "SODIUM-FABRIC-0.6.1.JAR", sodium.bytes());
  write_file(instance(fresh_) / "mods" / "mine.jar", "mine");
  ASSERT_TRUE(add_performance_pack(data_, fresh_, chosen, cancel_, status_));
  EXPECT_EQ(folder_names(instance(fresh_) / "mods"),
            (std::vector<std::string>{"SODIUM-FABRIC-0.6.1.JAR", "ferritecore-7.0.1-fabric.jar", "lithium-fabric-0.14.1.jar",
                                      "mine.jar"}));
  EXPECT_FALSE(fs::exists(instance(fresh_) / ".zenvarlauncher-mods.json"));
  // Nothing but the profile itself may remain among the instances, such as a working copy beside
  // it.
  EXPECT_EQ(folder_names(data_ / "instances"), std::vector<std::string>{fresh_.id.to_string()});
  // The player's identical copy of Sodium is recorded under its own name; their own mod is not.
  const ModList listed = scan_mods_folder(instance(fresh_)).value();
  // Sodium comes first here, though it is last in the plan; the index below relies on that.
  EXPECT_EQ(ids_of(listed.managed), (std::vector<std::string>{"AANobbMI", "uXXizFIs", "gvQqBUqZ"}));
  EXPECT_EQ(listed.managed[0].filename, "SODIUM-FABRIC-0.6.1.JAR");
  EXPECT_EQ(listed.external, std::vector<std::string>{"mine.jar"});
  EXPECT_EQ(folder_names(instance(fresh_)), (std::vector<std::string>{"mods", "mods.lock.json"}));

  // One file now conflicts and another is merely missing. The add must refuse as a whole:
  // FerriteCore could be written without harm, yet it has to stay absent.
  write_file(instance(fresh_) / "mods" / "lithium-fabric-0.14.1.jar", "other content");
  fs::remove(instance(fresh_) / "mods" / "ferritecore-7.0.1-fabric.jar");
  EXPECT_EQ(add_performance_pack(data_, fresh_, chosen, cancel_, status_).error().text(),
            "Aynı adlı farklı bir mod var; mevcut dosyalar korundu.");
  EXPECT_FALSE(fs::exists(instance(fresh_) / "mods" / "ferritecore-7.0.1-fabric.jar"));
  EXPECT_EQ(folder_names(data_ / "instances"), std::vector<std::string>{fresh_.id.to_string()});
}

TEST_F(PerformancePackTest, PackModsAreManagedLikeAnyMod) {
  const PerformancePlan chosen = resolve_performance_pack(version_, {"iris"}).value();
  ASSERT_TRUE(install_performance_pack(data_, fresh_, chosen, cancel_, status_));
  const auto entries = validate_mod_manifest(instance(fresh_)).value();
  // An assertion that stops the test, because the lines below index both entries.
  ASSERT_EQ(ids_of(entries), (std::vector<std::string>{"YL57xq9U", "AANobbMI"}));
  EXPECT_EQ(entries[0].requires_, std::vector<std::string>{"AANobbMI"});
  EXPECT_TRUE(entries[0].user_selected);
  // Sodium was only pulled in by Iris, so it is not marked as the user's choice. That is what lets
  // it leave together with Iris below.
  EXPECT_FALSE(entries[1].user_selected);
  EXPECT_EQ(entries[1].version_id, "SodR0611");
  EXPECT_EQ(entries[1].sha1, testing::fake_mod_set_file("sodium-fabric-0.6.1.jar")->sha1());
  EXPECT_TRUE(scan_mods_folder(instance(fresh_))->external.empty());

  // The order matters: Sodium cannot be disabled while Iris, which requires it, is enabled, but
  // Iris can be disabled first.
  EXPECT_EQ(set_mod_enabled(instance(fresh_), "AANobbMI", false).error().text(),
            "Etkin modlar bu bağımlılığı kullanıyor; önce onları devre dışı bırakın.");
  ASSERT_TRUE(set_mod_enabled(instance(fresh_), "YL57xq9U", false));
  // Removing Iris also plans the removal of Sodium, which nobody chose and nothing else needs.
  EXPECT_EQ(ids_of(plan_mod_removal(instance(fresh_), "YL57xq9U").value()), ids_of(entries));
  ASSERT_TRUE(remove_mods(instance(fresh_), "YL57xq9U", true));
  EXPECT_TRUE(folder_names(instance(fresh_) / "mods").empty());
}

// Iris needs Sodium: a Discover install of Iris on a profile that has the pack uses the pack's
// Sodium, whether the pack came with the new profile or was added to one.
TEST_F(PerformancePackTest, ADiscoverInstallNeedingAPackModUsesIt) {
  const PerformancePlan chosen = default_performance_selection(version_).value();
  const std::string sodium_path = "/data/AANobbMI/versions/SodR0611/sodium-fabric-0.6.1.jar";
  Profile existing = fresh_;
  existing.id = Uuid::random_v4();
  // Gives the second profile a mods folder with a file of its own, so that the pack is added to it
  // and not installed.
  write_file(instance(existing) / "mods" / "mine.jar", "mine");
  ASSERT_TRUE(install_performance_pack(data_, fresh_, chosen, cancel_, status_));
  ASSERT_TRUE(add_performance_pack(data_, existing, chosen, cancel_, status_));
  for (const Profile& target : {fresh_, existing}) {
    const ModPlan iris = resolve_mod_plan(target, instance(target), {"iris"}, std::nullopt).value();
    // Only Iris is planned: its requirement is already met by the Sodium that the pack recorded in
    // either profile.
    EXPECT_EQ(ids_of(iris.entries), std::vector<std::string>{"YL57xq9U"});
    const Status applied = apply_mod_plan(data_, target, iris, cancel_, status_, no_progress_);
    EXPECT_TRUE(applied) << applied.error().text();
    EXPECT_TRUE(fs::exists(instance(target) / "mods" / "iris-fabric-1.8.1.jar"));
  }
  std::size_t sodium_downloads = 0;
  // Adds one for each request whose path matches. The log covers the whole test, so a download for
  // Iris would raise the count above two.
  for (const auto& request : requests_to(testing::kModrinthCdnHost)) sodium_downloads += request.path == sodium_path;
  EXPECT_EQ(sodium_downloads, 2u);  // once for each pack, never for Iris
}

TEST_F(PerformancePackTest, APackModThatIsThereUnderAnotherFileIsRefused) {
  // Serves Sodium as a jar that carries a mod id, which the check below compares. This has to come
  // before the plan is resolved, so that the plan describes this jar.
  serve_jar_project("AANobbMI", "sodium", "SodR0611", "sodium-fabric-0.6.1.jar", testing::fabric_mod_jar("sodium", "0.6.1"),
                    version_);
  const PerformancePlan chosen = default_performance_selection(version_).value();
  write_file(instance(fresh_) / "mods" / "my-sodium.jar", testing::fabric_mod_jar("sodium", "0.5.0"));
  // The file names have nothing in common; the clash is found through the id "sodium" inside both
  // jars, whatever their versions.
  EXPECT_EQ(add_performance_pack(data_, fresh_, chosen, cancel_, status_).error().text(),
            "Aynı mod iki kez kurulamaz: sodium-fabric-0.6.1.jar ile my-sodium.jar aynı mod kimliğini (sodium) taşıyor.");
  EXPECT_EQ(folder_names(instance(fresh_) / "mods"), std::vector<std::string>{"my-sodium.jar"});
  // No mods.lock.json either: a refused add records nothing.
  EXPECT_EQ(folder_names(instance(fresh_)), std::vector<std::string>{"mods"});
  EXPECT_EQ(folder_names(data_ / "instances"), std::vector<std::string>{fresh_.id.to_string()});
}

}  // namespace
}  // namespace zenvar

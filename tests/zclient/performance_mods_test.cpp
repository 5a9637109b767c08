/*
 * Drives the download, removal and Iris steps of the performance mods against the fake Modrinth,
 * then checks the jars in the performance folder and the decision kept in zclient.json. The
 * fixture serves a complete set at the start, and a test republishes single projects to create its
 * case. Since Modrinth answers are cached by a clock the tests control, a test that republishes
 * after an install must call later before the next one. The last two tests check version ranges
 * and the reading of fabric.mod.json on their own.
 */
#include "zclient/performance_mods.h"

#include <gtest/gtest.h>

#include <atomic>

#include "fake_performance_mods.h"
#include "foundation/files.h"
#include "platforms/answer_cache.h"
#include "support/temp_dir.h"
#include "mods/fabric_mod_json.h"
#include "zclient/mod_versions.h"

namespace zenvar {
namespace {

using testing::FakeModVersion;
using testing::fabric_mod_jar;
using testing::read_file_text;
using testing::write_file;

// Clock ticks shared by all tests of the fixture. The value is only added to and never reset, so
// time also moves forward from one test to the next.
std::atomic<std::chrono::steady_clock::rep> fake_now{0};

// Members are built in order: the hooks and the fake Modrinth refer to the server, so it is
// declared first and destroyed after them. The constructor body runs once they all exist and can
// therefore publish the set at once.
class PerformanceMods : public ::testing::Test {
 protected:
  PerformanceMods() {
    // Each test starts hours after the last, so no cached Modrinth answer of another test is fresh.
    fake_now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::hours(10)).count();
    set_platform_clock([] { return MonotonicInstant(std::chrono::steady_clock::duration(fake_now.load())); });
    modrinth.serve_complete_set();
  }
  // Takes the fake clock away again, so it does not outlast the test.
  ~PerformanceMods() override { set_platform_clock(nullptr); }

  // Past the life of Modrinth answers cached so far.
  static void later() {
    fake_now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::hours(1)).count();
  }
  std::filesystem::path folder() const { return zclient_performance_dir(data.path(), "26.3"); }
  // Gives an empty text when the file cannot be read, so a test can check that no state was
  // written.
  std::string state_text() const {
    const auto text = read_file(data / "zclient.json");
    return text ? *text : "";
  }

  testing::FakeHttpsServer server;
  testing::ScopedHttpTestHooks hooks{server};
  testing::FakePerformanceModrinth modrinth{server};
  testing::TempDir data;
};

TEST_F(PerformanceMods, InstallDownloadsEveryPublishedModAndRecordsTheDecision) {
  // Krypton has no version here, and an old jar of it lies in the folder. The install must still
  // succeed, yet leave no krypton jar behind, whereas an unpublished lithium makes it fail in the
  // next test.
  modrinth.set("krypton", {});
  write_file(folder() / "ZenvarPerf-krypton.jar", "an old krypton");
  ASSERT_TRUE(install_zclient_performance(data.path(), "26.3"));
  for (const auto& mod : zclient_performance_mods) {
    EXPECT_EQ(is_existing_file(folder() / mod.file_name), mod.slug != "krypton") << mod.slug;
  }
  EXPECT_EQ(read_file_text(folder() / "ZenvarPerf-sodium.jar"), fabric_mod_jar("sodium", "0.6.0"));
  const ClientModState state = read_zclient_state(data.path());
  EXPECT_EQ(state.performance.at("26.3"), InstallDecision::Installed);
  // The revision is recorded per game version next to the decision.
  EXPECT_EQ(state.performance_revision.at("26.3"), 2U);
  EXPECT_EQ(list_zclient_editions(data.path())[0].performance, InstallDecision::Installed);
}

TEST_F(PerformanceMods, FailuresNameTheModAndLeaveTheDecisionAlone) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string error;
  };
  const std::vector<Case> cases{
      {"lithium unpublished", [&] { modrinth.set("lithium", {}); },
       "lithium, Minecraft 26.3 için henüz yayımlanmadı."},
      {"a version without a jar",
       [&] { modrinth.set("ferrite-core", {FakeModVersion{.id = "FcNoJar", .version_number = "1"}}); },
       "ferrite-core indirilemedi: ferrite-core için indirilecek dosya bulunamadı."},
  };
  for (const Case& c : cases) {
    // Publishes everything again first, which undoes the previous case, so each case differs from
    // the full set in one mod only.
    modrinth.serve_complete_set();
    c.arrange();
    later();
    const Status installed = install_zclient_performance(data.path(), "26.3");
    ASSERT_FALSE(installed) << c.name;
    EXPECT_EQ(installed.error().text(), c.error);
    // After a failed install zclient.json must not hold anything, so no decision was recorded.
    EXPECT_EQ(state_text(), "") << c.name;
  }
  for (const std::string version : {"26.2", "1.19"}) {
    EXPECT_EQ(install_zclient_performance(data.path(), version).error().text(),
              "ZClient bu Minecraft sürümü için hazır değil.");
    EXPECT_EQ(run_zclient_performance(version, false).error().text(), "ZClient bu Minecraft sürümü için hazır değil.");
  }
}

TEST_F(PerformanceMods, OnlyBetasGiveTheFirstBetaAndRemovalRecordsDeclined) {
  // Both versions are betas and LiB2 is listed first, so its jar is the one expected. The jar
  // itself says 2.0 while the listing says 2.0-b; the check reads the jar.
  modrinth.set("lithium", {FakeModVersion{.id = "LiB2", .version_number = "2.0-b", .version_type = "beta",
                                          .jar = fabric_mod_jar("lithium", "2.0")},
                           FakeModVersion{.id = "LiB1", .version_number = "1.0-b", .version_type = "beta",
                                          .jar = fabric_mod_jar("lithium", "1.0")}});
  ASSERT_TRUE(install_zclient_performance(data.path(), "26.3"));
  EXPECT_EQ(read_fabric_mod_json(folder() / "ZenvarPerf-lithium.jar")->version, "2.0");

  // Removal deletes the whole folder but keeps the state entry, changing only the decision.
  ASSERT_TRUE(remove_zclient_performance(data.path(), "26.3"));
  EXPECT_FALSE(std::filesystem::exists(folder()));
  EXPECT_EQ(read_zclient_state(data.path()).performance.at("26.3"), InstallDecision::Declined);
  EXPECT_EQ(read_zclient_state(data.path()).performance_revision.at("26.3"), 2U) << "the revision stays";
}

TEST_F(PerformanceMods, IrisNeedsTheSetAndComesWithTheSodiumItNames) {
  // Iris is refused before the performance folder is even created.
  EXPECT_EQ(install_iris(data.path(), "26.3").error().text(), "Iris için önce launcher'dan performans modlarını kur.");
  EXPECT_FALSE(std::filesystem::exists(folder()));

  ASSERT_TRUE(install_zclient_performance(data.path(), "26.3"));
  // Iris names an older Sodium by its version id: exactly that one is installed.
  modrinth.set("sodium", {FakeModVersion{.id = "SodiumV7", .version_number = "0.7.0", .jar = fabric_mod_jar("sodium", "0.7.0")},
                          FakeModVersion{.id = "SodiumV61", .version_number = "0.6.1", .jar = fabric_mod_jar("sodium", "0.6.1")}});
  modrinth.set("iris", {FakeModVersion{.id = "IrisV19", .version_number = "1.9.0",
                                       .jar = fabric_mod_jar("iris", "1.9.0", {{"depends", {{"sodium", "~0.6.1"}}}}),
                                       .dependencies = {{{"project_id", "AANobbMI"}, {"version_id", "SodiumV61"},
                                                         {"dependency_type", "required"}}}}});
  // Without this step the lists cached during the first install could still be used, and the newly
  // published Sodium and Iris would go unseen.
  later();
  ASSERT_TRUE(install_iris(data.path(), "26.3"));
  // The first listed Sodium is 0.7.0, so 0.6.1 can only come from the version id that Iris names.
  // It also satisfies the ~0.6.1 range inside the Iris jar.
  EXPECT_EQ(read_fabric_mod_json(folder() / "ZenvarPerf-sodium.jar")->version, "0.6.1");
  EXPECT_EQ(read_fabric_mod_json(folder() / "ZenvarPerf-iris.jar")->id, "iris");
  EXPECT_FALSE(std::filesystem::exists(folder() / ".iris-new"));
}

TEST_F(PerformanceMods, AnIrisThatRefusesTheSodiumChangesNothing) {
  ASSERT_TRUE(install_zclient_performance(data.path(), "26.3"));
  const std::string sodium_before = read_file_text(folder() / "ZenvarPerf-sodium.jar");
  // This Iris lists no dependency on Modrinth; the conflict shows only in its jar, which asks for
  // Sodium 0.6.0 or later while 0.5.11 is published.
  modrinth.set("sodium", {FakeModVersion{.id = "SodiumV5", .version_number = "0.5.11", .jar = fabric_mod_jar("sodium", "0.5.11")}});
  modrinth.set("iris", {FakeModVersion{.id = "IrisV18", .version_number = "1.8.0",
                                       .jar = fabric_mod_jar("iris", "1.8.0", {{"depends", {{"sodium", ">=0.6.0"}}}})}});
  later();
  const Status installed = install_iris(data.path(), "26.3");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().text(), "Iris 1.8.0 ile Sodium 0.5.11 bu Minecraft sürümünde uyumlu değil.");
  // The Sodium from the first install must be byte for byte the same, so neither jar is put in
  // place before the two are known to fit.
  EXPECT_EQ(read_file_text(folder() / "ZenvarPerf-sodium.jar"), sodium_before);
  EXPECT_FALSE(std::filesystem::exists(folder() / "ZenvarPerf-iris.jar"));
  EXPECT_FALSE(std::filesystem::exists(folder() / ".iris-new"));
}

TEST(ModVersions, RangesAndOrder) {
  struct Case {
    std::string range;
    std::string version;
    bool matches;
  };
  // Parts are compared as numbers, not as text: 1.21.x takes 1.21 and 1.21.4 but not 1.2. A suffix
  // such as -beta.2 or +mc1.21 does not stop a match. In these cases ~ and ^ accept only the
  // version they name: ~0.5.3 refuses 0.5.4 and ^1.2 refuses 1.3.
  const std::vector<Case> cases{
      {"1.21.x", "1.21", true},      {"1.21.x", "1.21.4", true},        {"1.21.x", "1.2", false},
      {">=0.6.0", "0.6.0-beta.2", true}, {"~0.5.3", "0.5.3", true},     {"~0.5.3", "0.5.3+mc1.21", true},
      {"~0.5.3", "0.5.4", false},    {"", "0.0", true},                 {"", "0.1", false},
      {"*", "anything", true},       {" <1.0 ", "0.9", true},           {">1.0", "1.0", false},
      {"<=1.0", "1.0.0", true},      {"^1.2", "1.2.0", true},           {"^1.2", "1.3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(version_range_matches(c.range, c.version), c.matches) << c.range << " / " << c.version;
  }
  // As text 1.10 would sort before 1.9; as numbers 10 is greater than 9. In the next line the part
  // x counts as 0.
  EXPECT_EQ(compare_mod_versions("1.10", "1.9"), std::strong_ordering::greater);
  EXPECT_EQ(compare_mod_versions("1.x.2", "1.0.2"), std::strong_ordering::equal);
}

TEST(FabricModJson, LineBreaksInsideTextsAreRead) {
  const testing::TempDir dir;
  // Strict JSON forbids a raw line break or tab inside a string, as in this description, but the
  // reader must accept them. The break between the members is ordinary white space.
  testing::write_file(dir / "raw.jar", testing::jar_with_entry("fabric.mod.json",
                                                                "{\"id\":\"iris\",\"version\":\"1.8.0\",\r\n"
                                                                "\"description\":\"two\n\tlines\"}"));
  auto meta = read_fabric_mod_json(dir / "raw.jar");
  ASSERT_TRUE(meta) << meta.error().text();
  EXPECT_EQ(meta->id, "iris");
  // Three different failures: no zip at all, a zip without fabric.mod.json, and one whose JSON
  // ends too early.
  testing::write_file(dir / "broken.jar", "not a zip");
  testing::write_file(dir / "other.jar", testing::jar_with_entry("mods.toml", "x"));
  testing::write_file(dir / "bad.jar", testing::jar_with_entry("fabric.mod.json", "{\"id\":"));
  for (const char* name : {"broken.jar", "other.jar", "bad.jar"}) EXPECT_FALSE(read_fabric_mod_json(dir / name)) << name;
}

}  // namespace
}  // namespace zenvar

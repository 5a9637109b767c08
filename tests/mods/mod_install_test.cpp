/*
 * Runs the mod lifecycle against a scripted HTTP server and a temporary game folder: resolve a
 * selection into a plan, apply it, then list, switch off or remove what was installed. The fixture
 * wraps resolving and applying so that a test can plan, change the folder or the server in
 * between, and only then apply. Most checks compare the folder's file names, the manifest and the
 * exact Turkish message, so rewording a message breaks tests here. Expected ids and indexes such
 * as entries[0] rely on plans and manifests being ordered by project id.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "mods/mod_apply.h"
#include "mods/mod_manifest_file.h"
#include "mods/mod_plan_resolution.h"
#include "mods/mod_plan_store.h"
#include "mods/mod_removal.h"
#include "mods_fixture.h"
#include "support/mod_jars.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::ids_of;
using testing::write_file;

class ModInstallTest : public testing::ModsFixture {
 protected:
  // A null chosen falls back to the default Fabric profile, which lets the case tables below leave
  // the profile out. The Result is returned unopened so that refusals can be checked too.
  Result<ModPlan> plan(std::vector<std::string> selections, std::optional<std::string> version = std::nullopt,
                       const Profile* chosen = nullptr) {
    const Profile profile = chosen ? *chosen : fabric_profile();
    return resolve_mod_plan(profile, game_dir(), selections, version);
  }
  // Takes the plan by value, so a caller passing a named plan keeps its own copy. cancel_ and
  // status_ are fixture members, which is how a test can cancel in the middle of an install.
  Status apply(ModPlan plan, const Profile* chosen = nullptr) {
    return apply_mod_plan(data_, chosen ? *chosen : fabric_profile(), std::move(plan), cancel_, status_, no_progress_);
  }
  // A made-up mod project whose one version for the game version and loader has these
  // dependencies.
  void serve_project(const std::string& id, const std::string& version_id, const nlohmann::json& dependencies,
                     const std::string& game_version = "1.20.1") {
    // Each made-up project borrows this one file, so its url, size and sha1 agree with each other;
    // only the file name is specific to the project.
    const auto file = testing::fake_platform_file("lantern-lib-1.0.0.jar").value();
    const nlohmann::json version = {
        {"id", version_id}, {"project_id", id}, {"version_number", "1"}, {"version_type", "release"},
        {"date_published", "2024-01-01T00:00:00Z"}, {"game_versions", {game_version}}, {"loaders", {"fabric"}},
        {"files", {{{"filename", id + ".jar"}, {"url", file.url}, {"size", file.size}, {"primary", true},
                    {"hashes", {{"sha1", file.sha1()}}}}}},
        {"dependencies", dependencies}, {"changelog", ""}};
    server_.on("api.modrinth.com", "/v2/project/" + id,
               testing::json_answer(nlohmann::json{{"id", id}, {"project_type", "mod"}}.dump()));
    // The array is spelled out because braces around a single json value may be read as a copy of
    // that value instead of a list holding it.
    server_.on("api.modrinth.com", "/v2/project/" + id + "/version", testing::json_answer(nlohmann::json::array({version}).dump()));
    server_.on("api.modrinth.com", "/v2/version/" + version_id, testing::json_answer(version.dump()));
  }
};

// Follows a chain of three: glowworm-hud needs firefly-paths, which needs lantern-lib. The steps
// build on each other, so their order matters.
TEST_F(ModInstallTest, TwoLevelsOfDependenciesArePlannedAppliedListedSwitchedAndRemoved) {
  ModPlanStore store;
  const ModPlan resolved = plan({"glowworm-hud"}).value();
  EXPECT_EQ(ids_of(resolved.entries), (std::vector<std::string>{"FrflyPt1", "GlwHud01", "LntrnLb1"}));
  EXPECT_EQ(resolved.entries[0].version_id, "FfP120Fa");  // the release, not the newer beta
  EXPECT_EQ(resolved.entries[0].requires_, std::vector<std::string>{"LntrnLb1"});
  EXPECT_EQ(resolved.entries[1].requires_, std::vector<std::string>{"FrflyPt1"});
  // Only the mod that was asked for is marked as selected. Removal further down depends on this
  // flag to tell dependencies from mods the user wants.
  EXPECT_EQ((std::vector{resolved.entries[0].user_selected, resolved.entries[1].user_selected, resolved.entries[2].user_selected}),
            (std::vector{false, true, false}));
  EXPECT_EQ(resolved.warnings, std::vector<std::string>{"Manifestte olmayan harici modların uyumluluğu otomatik belirlenemez."});
  // The sizes are summed in entry order and make 202,741 bytes; 23,456 is glowworm-hud's, the size
  // the failed-download cases below also use.
  EXPECT_EQ(resolved.total_bytes, 131'072u + 23'456u + 48'213u);
  ASSERT_TRUE(store.store(resolved.id, resolved));
  const auto shown = nlohmann::json::parse(write_mod_plan(resolved));
  EXPECT_EQ(shown["id"], resolved.id.to_string());
  EXPECT_EQ(shown["entries"].size(), 3u);
  EXPECT_TRUE(shown["loader_version"].is_null());

  ASSERT_TRUE(apply(store.take(resolved.id, fabric_profile().id, true).value()));
  EXPECT_EQ(mods_names(), (std::vector<std::string>{"firefly-paths-2.0.0.jar", "glowworm-hud-1.0.0.jar", "lantern-lib-1.0.0.jar"}));
  EXPECT_EQ(testing::read_file_text(mods_dir() / "glowworm-hud-1.0.0.jar"), testing::fake_mod_set_file("glowworm-hud-1.0.0.jar")->bytes());
  // firefly-paths is announced first although glowworm-hud was selected: downloads start with the
  // first entry of the plan.
  EXPECT_EQ(statuses_.front(), "Mod indiriliyor: firefly-paths-2.0.0.jar");
  // The exact list also proves that no working folder is left behind after a successful install.
  EXPECT_EQ(folder_names(game_dir()), (std::vector<std::string>{"mods", "mods.lock.json"}));
  // This file is in no manifest. It must be listed as external, refuse switching, and still be
  // there after the removal at the end.
  write_file(mods_dir() / "by-hand.jar", "x");
  const ModList listed = scan_mods_folder(game_dir()).value();
  EXPECT_EQ(ids_of(listed.managed), ids_of(resolved.entries));
  EXPECT_EQ(listed.external, std::vector<std::string>{"by-hand.jar"});

  // firefly-paths is enabled and requires lantern-lib, so the dependency cannot be switched off
  // under it.
  EXPECT_EQ(set_mod_enabled(game_dir(), "LntrnLb1", false).error().text(),
            "Etkin modlar bu bağımlılığı kullanıyor; önce onları devre dışı bırakın.");
  // Nothing requires glowworm-hud, so it may be switched off. The state shows twice, as a
  // .disabled suffix on the file and as a flag in the manifest.
  ASSERT_TRUE(set_mod_enabled(game_dir(), "GlwHud01", false));
  EXPECT_TRUE(fs::exists(mods_dir() / "glowworm-hud-1.0.0.jar.disabled"));
  EXPECT_FALSE(fs::exists(mods_dir() / "glowworm-hud-1.0.0.jar"));
  EXPECT_FALSE(validate_mod_manifest(game_dir()).value()[1].enabled);
  ASSERT_TRUE(set_mod_enabled(game_dir(), "GlwHud01", true));
  EXPECT_TRUE(fs::exists(mods_dir() / "glowworm-hud-1.0.0.jar"));
  EXPECT_EQ(set_mod_enabled(game_dir(), "by-hand", false).error().text(), "Mod manifestte yok; harici dosyalar değiştirilemez.");

  EXPECT_EQ(plan_mod_removal(game_dir(), "FrflyPt1").error().text(), "Başka modlar bu modu gerektiriyor.");
  // Removing glowworm-hud takes the other two along: neither was selected by the user, and once it
  // is gone firefly-paths, and then lantern-lib, has nothing left that needs it.
  EXPECT_EQ(ids_of(plan_mod_removal(game_dir(), "GlwHud01").value()), ids_of(resolved.entries));
  ASSERT_TRUE(remove_mods(game_dir(), "GlwHud01", true));
  EXPECT_EQ(mods_names(), std::vector<std::string>{"by-hand.jar"});
  // The manifest stays on disk with no entries; it is not deleted along with the last mod.
  EXPECT_TRUE(validate_mod_manifest(game_dir())->empty());
  EXPECT_EQ(folder_names(game_dir()), (std::vector<std::string>{"mods", "mods.lock.json"}));
}

// Both mods are already on disk after the first install, lantern-lib merely as a dependency.
// Selecting it should change its flag without downloading it again.
TEST_F(ModInstallTest, SelectingAnInstalledDependencyPromotesIt) {
  ASSERT_TRUE(apply(plan({"firefly-paths"}).value()));
  const ModPlan again = plan({"lantern-lib", "firefly-paths"}).value();
  EXPECT_TRUE(again.entries.empty());
  // Promotions keep the order of the selection, unlike entries, and include firefly-paths although
  // it was selected before.
  EXPECT_EQ(again.promote, (std::vector<std::string>{"LntrnLb1", "FrflyPt1"}));
  ASSERT_TRUE(apply(again));
  EXPECT_TRUE(validate_mod_manifest(game_dir()).value()[1].user_selected);
  // Before the promotion lantern-lib would have gone too; as a selected mod it now outlives the
  // one that brought it in.
  EXPECT_EQ(ids_of(plan_mod_removal(game_dir(), "FrflyPt1").value()), std::vector<std::string>{"FrflyPt1"});
}

TEST_F(ModInstallTest, ResolutionRefusesWhatCannotBePlanned) {
  // These two require each other, to show that resolving a cycle ends.
  serve_project("CycA0001", "CycAv001", {{{"project_id", "CycB0001"}, {"dependency_type", "required"}}});
  serve_project("CycB0001", "CycBv001", {{{"project_id", "CycA0001"}, {"dependency_type", "required"}}});
  // This project fits 1.21.4 but its dependency has no version for it, so the failure comes from
  // the dependency and not from the selection.
  serve_project("NoFit001", "NoFitv01", {{{"project_id", "LntrnLb1"}, {"dependency_type", "required"}}}, "1.21.4");
  serve_project("ByName01", "ByNamev1", {{{"file_name", "x.jar"}, {"dependency_type", "required"}}});
  serve_project("Weird001", "Weirdv01", {{{"project_id", "LntrnLb1"}, {"dependency_type", "sometimes"}}});
  serve_project("Opt00001", "Optv0001", {{{"project_id", "LntrnLb1"}, {"dependency_type", "optional"}},
                                         {{"project_id", "LntrnLb1"}, {"dependency_type", "embedded"}}});
  const Profile vanilla = profile("1.20.1");
  Profile on_1214 = fabric_profile("1.21.4");
  // One more than the limit of 32. The names are identical, so the refusal shows that repeats
  // count towards the limit.
  const std::vector<std::string> many(33, "lantern-lib");
  // A null profile means the default Fabric one, and an empty version leaves the choice to the
  // resolver.
  const struct {
    std::vector<std::string> selections;
    std::optional<std::string> version;
    const Profile* profile;
    std::string message;
  } cases[] = {
      {{}, {}, nullptr, "1–32 mod seçin."},
      {many, {}, nullptr, "1–32 mod seçin."},
      {{"lantern-lib"}, {}, &vanilla, "Bu profil mod desteklemiyor; Fabric, Quilt, NeoForge veya Forge profili oluştur."},
      {{"bad id"}, {}, nullptr, "Modrinth kimliği geçersiz."},
      {{"lantern-lib", "firefly-paths"}, "LnLb120F", nullptr, "Belirli sürüm için tek mod seçin."},
      {{"lantern-lib"}, "LnLb121N", nullptr, "Uyumlu mod sürümü bulunamadı."},
      {{"NoFit001"}, {}, &on_1214, "Uyumlu bağımlılık yok."},
      {{"ByName01"}, {}, nullptr, "Dosya adı bağımlılığı güvenli çözülemedi."},
      {{"Weird001"}, {}, nullptr, "Bilinmeyen bağımlılık türü."},
      {{"moss-tones"}, {}, nullptr, "Yalnızca mod projeleri kurulabilir."},
  };
  for (const auto& c : cases) {
    const auto resolved = plan(c.selections, c.version, c.profile);
    // A plan that resolves against expectation yields an empty string, which fails the comparison
    // instead of reading an error that is not there.
    EXPECT_EQ(resolved ? "" : resolved.error().text(), c.message) << c.message;
  }
  const ModPlan cycle = plan({"CycA0001"}).value();
  // Each project appears once, even though CycB0001 points back to CycA0001.
  EXPECT_EQ(ids_of(cycle.entries), (std::vector<std::string>{"CycA0001", "CycB0001"}));
  const ModPlan optional = plan({"Opt00001"}).value();
  // Neither the optional nor the embedded dependency becomes an entry. The optional one is the
  // last warning, so the embedded one, listed after it, adds none.
  EXPECT_EQ(optional.entries.size(), 1u);
  EXPECT_EQ(optional.warnings.back(), "Opt00001: isteğe bağlı bağımlılık LntrnLb1 otomatik kurulmadı.");
  // Resolving alone must not create the game folder, whether it succeeds or fails.
  EXPECT_FALSE(fs::exists(game_dir()));
}

// lantern-lib is installed first, so each plan for glowworm-hud still has firefly-paths to fetch
// before it. A failure at glowworm-hud therefore comes after another file was already handled.
TEST_F(ModInstallTest, BadInstallsLeaveTheModsFolderAndManifestAsTheyWere) {
  ASSERT_TRUE(apply(plan({"lantern-lib"}).value()));
  const std::vector<std::string> names_before = mods_names();
  const std::string manifest_before = manifest_text();
  const auto expect_unchanged = [&](const std::string& what) {
    EXPECT_EQ(mods_names(), names_before) << what;
    EXPECT_EQ(manifest_text(), manifest_before) << what;
    // Names starting with .mods- would be leftovers of an interrupted install.
    for (const std::string& name : folder_names(game_dir())) EXPECT_FALSE(name.starts_with(".mods-")) << what;
  };
  const std::string glowworm_refused =
      "glowworm-hud-1.0.0.jar indirilemedi "
      "(https://cdn.modrinth.com/data/GlwHud01/versions/GlH120F1/glowworm-hud-1.0.0.jar): ";
  // The first two cases show that a name counts as taken when it differs only in letter case or
  // carries the .disabled suffix. The next two damage the installed lantern-lib, which is not part
  // of the new plan but still stops it.
  const struct {
    std::string message;
    std::function<void()> arrange;  // after planning firefly-paths' sibling glowworm-hud
    std::function<void()> restore;
  } cases[] = {
      {"Dosya zaten var; harici modun üzerine yazılmaz: glowworm-hud-1.0.0.jar",
       [&] { write_file(mods_dir() / "GLOWWORM-HUD-1.0.0.JAR", "mine"); },
       [&] { fs::remove(mods_dir() / "GLOWWORM-HUD-1.0.0.JAR"); }},
      {"Dosya zaten var; harici modun üzerine yazılmaz: firefly-paths-2.0.0.jar.disabled",
       [&] { write_file(mods_dir() / "firefly-paths-2.0.0.jar.disabled", "mine"); },
       [&] { fs::remove(mods_dir() / "firefly-paths-2.0.0.jar.disabled"); }},
      {"Mod hash uyuşmazlığı; dosya korundu.",
       [&] { write_file(mods_dir() / "lantern-lib-1.0.0.jar", "edited"); },
       [&] { write_file(mods_dir() / "lantern-lib-1.0.0.jar", testing::fake_platform_file("lantern-lib-1.0.0.jar")->bytes()); }},
      {"No such file or directory: " + (mods_dir() / "lantern-lib-1.0.0.jar").string(),
       [&] { fs::rename(mods_dir() / "lantern-lib-1.0.0.jar", game_dir() / "aside.jar"); },
       [&] { fs::rename(game_dir() / "aside.jar", mods_dir() / "lantern-lib-1.0.0.jar"); }},
      {"Mod kurulumu başarısız; bu işlemde eklenen dosyalar geri alındı: " + glowworm_refused + "Mod sağlama toplamı doğrulanamadı.",
       [&] {
         // Same length as the real file but other bytes, so the size matches and the checksum has
         // to catch it.
         server_.on("cdn.modrinth.com", "/data/GlwHud01/versions/GlH120F1/glowworm-hud-1.0.0.jar",
                    testing::Answer{.body = testing::Body::pattern(23'456, 1)});
       },
       [&] { serve_mod_sets(server_); }},
      {"Mod kurulumu başarısız; bu işlemde eklenen dosyalar geri alındı: " + glowworm_refused + "Mod dosyası eksik indirildi.",
       [&] {
         // One byte short, 23,455 instead of 23,456, which is reported as an incomplete download
         // and not as a wrong checksum.
         server_.on("cdn.modrinth.com", "/data/GlwHud01/versions/GlH120F1/glowworm-hud-1.0.0.jar",
                    testing::Answer{.body = testing::Body::pattern(23'455, 1)});
       },
       [&] { serve_mod_sets(server_); }},
  };
  for (const auto& c : cases) {
    // Planned before arrange runs, so the trouble appears between planning and applying and apply
    // itself has to notice it.
    const ModPlan planned = plan({"glowworm-hud"}).value();
    c.arrange();
    const Status applied = apply(planned);
    EXPECT_EQ(applied ? "" : applied.error().text(), c.message);
    // Must come before the comparison, since the arranged files would themselves show up as a
    // difference, and the next case needs the starting state back.
    c.restore();
    expect_unchanged(c.message);
  }

  // Made while only lantern-lib was installed. Installing firefly-paths then changes the mod list,
  // which makes this plan out of date.
  const ModPlan stale = plan({"glowworm-hud"}).value();
  ASSERT_TRUE(apply(plan({"firefly-paths"}).value()));
  EXPECT_EQ(apply(stale).error().text(), "Mod listesi değişti; planı yeniden oluşturun.");
  Profile moved_on = fabric_profile("1.20.2");
  // Planned afresh, so the mod list matches and the changed game version is what gets it refused.
  EXPECT_EQ(apply(plan({"glowworm-hud"}).value(), &moved_on).error().text(), "Profil plan hazırlandıktan sonra değişmiş.");
}

// Sameness is judged by the mod id inside the jar: the file names differ in each case, and one
// copy was never in a manifest.
TEST_F(ModInstallTest, TheSameModTwiceIsWarnedAboutAndRefused) {
  serve_jar_project("LntrnJar", "lantern", "LntJarV1", "lantern-2.0.jar", testing::fabric_mod_jar("lantern", "2.0"), "1.20.1");
  const std::string older = testing::fabric_mod_jar("lantern", "1.0");
  const struct {
    std::string moment;
    std::string present;  // the file that carries the mod already
    std::function<void()> arrange;
  } folders[] = {
      {"by hand under another name", "my-lantern.jar", [&] { write_file(mods_dir() / "my-lantern.jar", older); }},
      {"from CurseForge", "lantern-cf-1.0.jar",
       [&] {
         const auto entry = testing::write_managed_mod(game_dir(), "cf-238001", "lantern-cf-1.0.jar", older);
         // A failed ASSERT leaves only this lambda; the loop would carry on with the rest of the
         // case.
         ASSERT_TRUE(write_mod_manifest(game_dir(), {entry}));
       }},
  };
  for (const auto& folder : folders) {
    folder.arrange();
    const std::vector<std::string> names_before = mods_names();
    const std::string manifest_before = manifest_text();
    const ModPlan planned = plan({"lantern"}).value();
    // Planning succeeds and merely warns, naming the file that already holds the mod. The refusal
    // comes from apply.
    EXPECT_EQ(planned.warnings.back(),
              "lantern: aynı mod profilde başka bir dosyada var (" + folder.present + "); ikinci kopya kurulmaz.")
        << folder.moment;
    const Status applied = apply(planned);
    EXPECT_EQ(applied ? "" : applied.error().text(),
              "Mod kurulumu başarısız; bu işlemde eklenen dosyalar geri alındı: Aynı mod iki kez kurulamaz: "
              "lantern-2.0.jar ile " + folder.present + " aynı mod kimliğini (lantern) taşıyor.")
        << folder.moment;
    EXPECT_EQ(mods_names(), names_before) << folder.moment;
    EXPECT_EQ(manifest_text(), manifest_before) << folder.moment;
    // Clears the folder so that the copy from one case is not found in the next.
    fs::remove_all(game_dir());
  }

  // A disabled copy is not loaded, and a jar of another mod is another mod.
  write_file(mods_dir() / "my-lantern.jar.disabled", older);
  // The id lanterns merely begins with lantern, so ids have to be compared whole.
  write_file(mods_dir() / "other.jar", testing::fabric_mod_jar("lanterns", "1.0"));
  const ModPlan planned = plan({"lantern"}).value();
  // Even a plan for an empty folder carries one general warning, as the first test shows, so a
  // count of one means no duplicate was reported.
  EXPECT_EQ(planned.warnings.size(), 1u);
  ASSERT_TRUE(apply(planned));
  EXPECT_EQ(mods_names(), (std::vector<std::string>{"lantern-2.0.jar", "my-lantern.jar.disabled", "other.jar"}));
}

TEST_F(ModInstallTest, ALinkedModsFolderIsRefusedEverywhere) {
  fs::create_directories(game_dir());
  fs::create_directories(data_ / "elsewhere");
  fs::create_directory_symlink(data_ / "elsewhere", mods_dir());
  const std::string refused = "Bağlantı dosyası veya klasörü reddedildi.";
  EXPECT_EQ(profile_mods_dir(data_, fabric_profile()).error().text(), refused);
  // Built by hand with no entries, so nothing needs downloading and the linked folder is what gets
  // it refused.
  ModPlan planned;
  planned.profile = fabric_profile().id;
  planned.mc = "1.20.1";
  EXPECT_EQ(apply(planned).error().text(), refused);
  // Nothing may have been written through the link into its target.
  EXPECT_TRUE(folder_names(data_ / "elsewhere").empty());
}

TEST_F(ModInstallTest, CancellingBetweenFilesRollsBack) {
  const ModPlan planned = plan({"glowworm-hud"}).value();
  // Cancels from inside the status callback when glowworm-hud is announced. firefly-paths comes
  // earlier in the plan, so there is already work to undo.
  status_ = [this](const std::string& text) {
    if (text.ends_with("glowworm-hud-1.0.0.jar")) cancel_ = true;
  };
  const Status applied = apply(planned);
  EXPECT_EQ(applied.error().text(), "Mod kurulumu başarısız; bu işlemde eklenen dosyalar geri alındı: İşlem iptal edildi.");
  // The mods folder that the install created stays, but no manifest is written for a cancelled
  // install.
  EXPECT_EQ(folder_names(game_dir()), std::vector<std::string>{"mods"});
  EXPECT_TRUE(mods_names().empty());
}

}  // namespace
}  // namespace zenvar

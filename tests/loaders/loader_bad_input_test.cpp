// Installers and services that give the launcher something wrong: each install ends with a clear
// Turkish error and leaves nothing half-installed (no stored loader document, no staging folder,
// no output of a failed installer program in the libraries folder).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "loader_fixture.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::LoaderLaunches;

// Gives each test its own running launcher setup and the unpacked entries of a working Forge
// installer. Tests change a copy of those entries, serve it, and launch, so every fault is a small
// difference from an installer that works.
class LoaderBadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = LoaderLaunches::start();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use launches_
    // without checking it for null.
    ASSERT_TRUE(started) << started.error().text();
    launches_ = std::move(*started);
    auto entries = testing::read_zip_entries(testing::fake_installer_bytes("forge").value());
    ASSERT_TRUE(entries);
    installer_ = std::move(*entries);
  }

  fs::path forge_folder() const { return launches_->data_dir() / "minecraft" / "forge"; }
  fs::path libraries() const { return launches_->data_dir() / "minecraft" / "libraries"; }
  // The mappings file that the copying processor writes.
  fs::path mappings() const {
    // Forge artifacts are named by the Minecraft and Forge versions joined with a hyphen, and that
    // pair appears both as a folder and inside the file name.
    const std::string version = launches_->version().id + "-" + std::string(testing::kFakeForge);
    return libraries() / "net/minecraftforge/forge" / version / ("forge-" + version + "-mappings.txt");
  }

  // Serves the Forge installer with its entries changed, its ".sha1" naming the new bytes.
  void serve_installer(std::map<std::string, std::string> entries) {
    // Because the digest fits the changed bytes, the download check passes and the launcher gets
    // as far as the fault inside the installer.
    testing::serve_with_digest(launches_->server(), "maven.minecraftforge.net", testing::fake_installer_path("forge"),
                               testing::make_zip(entries));
  }
  // The installer with its install profile changed.
  void serve_install_profile(const std::function<void(nlohmann::json&)>& change) {
    // Works on a copy, so installer_ stays whole and the changes of one case do not add up with
    // those of the next.
    std::map<std::string, std::string> entries = installer_;
    nlohmann::json profile = nlohmann::json::parse(entries.at("install_profile.json"));
    change(profile);
    entries["install_profile.json"] = profile.dump();
    serve_installer(std::move(entries));
  }

  // Nothing of a failed install is left: no stored document, no staging folder.
  void expect_nothing_stored() const {
    // With an error code, a folder that does not exist gives an empty range instead of an
    // exception, so an install that failed before creating it also passes. Each leftover is
    // reported by itself without ending the loop.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(forge_folder(), error)) {
      ADD_FAILURE() << "left behind: " << entry.path();
    }
  }

  std::unique_ptr<LoaderLaunches> launches_;
  std::map<std::string, std::string> installer_;
};

TEST_F(LoaderBadInput, FaultyInstallersEndWithTheirErrorAndLeaveNothingHalfInstalled) {
  const std::string forge(testing::kFakeForge);
  struct Case {
    const char* name;
    std::function<void()> serve;
    std::string error;  // the whole text, or its start when it ends in "…"
  };
  // The rows run in order against one server and one data folder. The first changes only the
  // ".sha1" answer; later ones go through serve_installer, which serves the installer and a
  // fitting digest again.
  const Case cases[] = {
      {"an installer whose digest does not match",
       [&] {
         launches_->server().on("maven.minecraftforge.net", testing::fake_installer_path("forge") + ".sha1",
                                testing::Answer{.body = std::string(40, 'a') + "  installer.jar\n"});
       },
       "İndirilen dosyanın bütünlük kontrolü başarısız: installer.jar (https://maven.minecraftforge.net"},
      {"an install profile for another Minecraft version",
       [&] { serve_install_profile([](nlohmann::json& profile) { profile["minecraft"] = "1.20.1"; }); },
       "Kurulum programı farklı bir Minecraft sürümü için."},
      {"an installer of the old form",
       [&] { serve_install_profile([](nlohmann::json& profile) { profile.erase("processors"); }); },
       "Bu Forge sürümü desteklenmiyor (eski kurulum biçimi)."},
      {"a maven/ entry that climbs out",
       [&] {
         auto entries = installer_;
         entries["maven/../../escaped.jar"] = "x";
         serve_installer(std::move(entries));
       },
       "Geçersiz indirme yolu"},
      {"a maven/ entry with a backslash",
       [&] {
         // The literal holds a single backslash. It separates folders on Windows but is an
         // ordinary character on Linux, so splitting the name at slashes would not reveal it.
         auto entries = installer_;
         entries["maven/net\\escaped.jar"] = "x";
         serve_installer(std::move(entries));
       },
       "Geçersiz indirme yolu"},
      {"a data entry with an absolute name",
       [&] {
         // In a Forge install profile a value that starts with a slash names an entry of the
         // installer. With that first slash taken off, "/etc/passwd" remains, which is still
         // absolute.
         serve_install_profile(
             [](nlohmann::json& profile) { profile["data"]["MAPPINGS_SOURCE"]["client"] = "//etc/passwd"; });
       },
       "Geçersiz indirme yolu"},
      {"a library outside the loader hosts",
       [&] {
         // Only the address of this library changes. The error quotes it in full, so the user can
         // see which host was refused.
         serve_install_profile([](nlohmann::json& profile) {
           profile["libraries"][1]["downloads"]["artifact"]["url"] = "https://evil.example.org/patch-client-1.0.jar";
         });
       },
       "Kütüphane adresi izin verilen alan adlarının dışında: https://evil.example.org/patch-client-1.0.jar"},
      {"a processor output with the wrong SHA-1",
       [&] {
         // Single quotes mark a literal value in the profile's data. Forty zeros have the form of
         // a SHA-1, so the value is readable and the failure comes from comparing it with the
         // output.
         serve_install_profile([](nlohmann::json& profile) {
           profile["data"]["MAPPINGS_SHA"]["client"] = "'" + std::string(40, '0') + "'";
         });
       },
       "Forge kurulum çıktısı doğrulanamadı."},
      {"a processor that exits non-zero",
       [&] {
         // The input file is missing, so the program exits with code 3. The digest is spoiled too,
         // so that no output already in place could match it. The expected message quotes the tail
         // of the program's output: of eight copy steps only 4 to 8 appear, followed by the error
         // line.
         serve_install_profile([](nlohmann::json& profile) {
           profile["processors"][1]["args"][1] = "{ROOT}/nothing-here.txt";
           profile["data"]["MAPPINGS_SHA"]["client"] = "'" + std::string(40, '0') + "'";
         });
       },
       "Forge kurulum adımı başarısız (exit code: 3):\ncopy step 4 of 8\ncopy step 5 of 8\ncopy step 6 of 8\n"
       "copy step 7 of 8\ncopy step 8 of 8\nError: no input file: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.serve();
    auto launched = launches_->launch(Loader::Forge, forge);
    ASSERT_FALSE(launched);
    // Every row is compared by its beginning, since some messages go on with an address or a path
    // that the table does not spell out.
    EXPECT_TRUE(launched.error().text().starts_with(c.error)) << launched.error().text();
    expect_nothing_stored();
    // A failed or refused processor leaves no output with wrong content behind.
    EXPECT_FALSE(fs::exists(mappings()) && testing::read_file_text(mappings()) != "Forge 54.1.0 client mappings\n");
    EXPECT_FALSE(fs::exists(libraries() / ".." / "escaped.jar"));
  }
}

TEST_F(LoaderBadInput, ACancelDuringAProcessorKillsItAndRemovesItsHalfWrittenOutput) {
  // The extra argument keeps the processor from finishing by itself, so the launch can only come
  // back if the cancel really ends the process.
  serve_install_profile([](nlohmann::json& profile) { profile["processors"][1]["args"].push_back("--wait-forever"); });
  // What an earlier run that was cut off left: the output's place holds a piece of a file.
  testing::write_file(mappings(), "Forge 54");
  auto launched = launches_->launch(Loader::Forge, std::string(testing::kFakeForge), false,
                                    [](const std::string& text, std::atomic<bool>& cancel) {
                                      // The cancel hangs on this exact progress text. If the
                                      // wording or the number of steps changes, the flag is never
                                      // set and the test waits on a process that does not end.
                                      if (text == "Forge hazırlanıyor: adım 1 / 2") cancel = true;
                                    });
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error().text(), "İşlem iptal edildi.");
  // The file existed before the launch, so its absence shows that the old piece was cleared away
  // along with anything the stopped processor wrote.
  EXPECT_FALSE(fs::exists(mappings()));
  expect_nothing_stored();
}

TEST_F(LoaderBadInput, ADamagedCarriedLibraryIsReplacedFromTheInstaller) {
  const std::string version = launches_->version().id + "-" + std::string(testing::kFakeForge);
  // The installer carries this jar under "maven/", and the rest of the entry name is its path
  // below the libraries folder.
  const fs::path universal = libraries() / "net/minecraftforge/forge" / version / ("forge-" + version + "-universal.jar");
  testing::write_file(universal, "half a jar");
  ASSERT_TRUE(launches_->launch(Loader::Forge, std::string(testing::kFakeForge), true));
  // The launch succeeds, and comparing the whole content shows that the damaged file was replaced
  // and not accepted merely because it existed.
  EXPECT_EQ(testing::read_file_text(universal), installer_.at("maven/net/minecraftforge/forge/" + version + "/forge-" +
                                                               version + "-universal.jar"));
}

TEST_F(LoaderBadInput, OptiFineDownloadsAreAcceptedOnlyWithTheDigestInTheirAddress) {
  const std::string mc = launches_->version().id;
  // One build is written in three ways: "HD_U+J3" when requested and in the stored document's
  // name, "HD_U/J3" in the mirror's address, and "HD_U_J3" in the library's path.
  const std::string build_path = "/optifine/" + mc + "/HD_U/J3";
  struct Case {
    const char* name;
    std::function<void()> serve;
    std::string error;   // what the failure begins with
    std::string ending;  // and ends with, when given
  };
  const std::string installer = testing::fake_installer_bytes("optifine").value();
  const Case cases[] = {
      {"a redirect whose path carries no SHA-1",
       [&] {
         // The mirror is expected to redirect to an address that contains the file's SHA-1. This
         // one has none, so there is nothing to check a download against and it must be refused.
         launches_->server().on("bmclapi2.bangbang93.com", build_path,
                                testing::redirect_to(302, "https://optifine-files.example.net/files/OptiFine.jar"));
       },
       "OptiFine indirme adresinde özet yok."},
      {"a file whose SHA-1 is not the one in its address",
       [&] { testing::serve_optifine_installer(launches_->server(), installer, std::string(40, 'b')); },
       "OptiFine.jar indirilemedi (https://optifine-files.example.net/download/" + std::string(40, 'b') + "/",
       "): OptiFine dosyası doğrulanamadı (SHA-1 eşleşmiyor)."},
      {"a mirror that answers without redirecting",
       [&] { launches_->server().on("bmclapi2.bangbang93.com", build_path, testing::Answer{.body = "{}"}); },
       "OptiFine aynası beklenen yönlendirmeyi vermedi."},
      {"an installer without its Patcher",
       [&] {
         // The archive is packed again without the class and served with no digest given, so the
         // missing entry is what fails and not the SHA-1 comparison.
         auto entries = testing::read_zip_entries(installer).value();
         entries.erase("optifine/Patcher.class");
         testing::serve_optifine_installer(launches_->server(), testing::make_zip(entries));
       },
       "OptiFine dosyası beklenen yapıda değil."},
      {"a Patcher that fails, after an earlier run left a piece of the library",
       [&] {
         // The piece lies at the library's final path. The check at the end of the loop then
         // proves that a failed run also removes what an earlier one left there.
         testing::write_file(libraries() / ("optifine/OptiFine/" + mc + "_HD_U_J3/OptiFine-" + mc + "_HD_U_J3.jar"),
                             "a piece");
         // A class of another name in the Patcher's place: java cannot load it and exits with 1.
         auto entries = testing::read_zip_entries(installer).value();
         entries["optifine/Patcher.class"] = entries.at("org/zenvar/fake/support/StoredJar.class");
         testing::serve_optifine_installer(launches_->server(), testing::make_zip(entries));
       },
       "OptiFine kurulamadı: Caused by: java.lang.NoClassDefFoundError: optifine/Patcher"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.serve();
    auto launched = launches_->launch(Loader::OptiFine, "HD_U+J3", true);
    ASSERT_FALSE(launched);
    EXPECT_TRUE(launched.error().text().starts_with(c.error)) << launched.error().text();
    // The beginning and the end are checked apart because the middle of a download error holds the
    // rest of the address. Rows without an ending leave the member empty, and every text ends with
    // an empty string.
    EXPECT_TRUE(launched.error().text().ends_with(c.ending)) << launched.error().text();
    EXPECT_FALSE(fs::exists(launches_->data_dir() / "minecraft/optifine" / ("optifine-" + mc + "-HD_U+J3.json")));
    std::error_code error;
    // For a missing folder is_empty returns false and sets the error code, so the second operand
    // lets an install pass that never created the folder.
    EXPECT_TRUE(fs::is_empty(launches_->data_dir() / "minecraft/optifine", error) || error);
    EXPECT_FALSE(fs::exists(libraries() / "optifine/OptiFine" / (mc + "_HD_U_J3") / ("OptiFine-" + mc + "_HD_U_J3.jar")));
  }
}

TEST_F(LoaderBadInput, ServiceAnswersThatDoNotFitAreRefused) {
  const std::string mc = launches_->version().id;
  // Two hundred brackets opened and then closed are well-formed JSON, so the nesting depth is the
  // only reason to refuse them.
  std::string deep(200, '[');
  deep += std::string(200, ']');
  launches_->server().on("maven.neoforged.net", "/api/maven/versions/releases/net/neoforged/neoforge",
                         testing::Answer{.body = deep});
  auto list = fetch_loader_versions(mc, Loader::NeoForge);
  ASSERT_FALSE(list);
  EXPECT_NE(list.error().text().find("recursion limit exceeded"), std::string::npos) << list.error().text();

  struct Case {
    Loader loader;
    std::string requested;
    std::string error;
  };
  // These versions have a valid form but are not offered for this Minecraft version, so they get
  // past the id rules and fail on compatibility. No row uses NeoForge, whose version list still
  // holds the nested answer from above.
  const Case cases[] = {
      {Loader::Fabric, "0.15.0", "Fabric loader bu Minecraft sürümüyle uyumlu değil."},
      {Loader::Quilt, "0.27.1-beta", "Quilt loader bu Minecraft sürümüyle uyumlu değil."},
      {Loader::Forge, "54.9.9", "Forge sürümü bu Minecraft sürümüyle uyumlu değil."},
      {Loader::OptiFine, "HD_U+Z9", "OptiFine sürümü bu Minecraft sürümüyle uyumlu değil."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    // A requested version that does not fit ends in an error naming the loader; no other version
    // is quietly chosen in its place.
    auto chosen = default_loader_version(c.loader, mc, c.requested);
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error().text(), c.error);
  }
}

}  // namespace
}  // namespace zenvar

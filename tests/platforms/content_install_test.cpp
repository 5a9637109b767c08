/*
 * Drives install_modrinth_content from a version's record to the finished file in a profile's
 * folder, with server_ answering for Modrinth's API and CDN hosts. A test describes a version or
 * uses one the server already knows, installs it, then compares the returned file name or error,
 * the folder's full contents and often the number of CDN requests. That count tells a refusal made
 * from the record alone apart from one made after a download. Later tests interrupt the install
 * with other threads, foreign files and kills at single system calls, and the last ones check the
 * listings and name rules it relies on.
 */
#include "platforms/content_install.h"

#include <signal.h>
#include <stdio.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <nlohmann/json.hpp>

#include "foundation/digest.h"
#include "foundation/uuid.h"
#include "records/json/document.h"
#include "platform_fixture.h"
#include "profiles/profile_folders.h"
#include "support/call_watch.h"
#include "support/syscall_refusal.h"
#include "support/fixtures.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::Answer;
using testing::fake_platform_file;
using testing::read_file_text;
using testing::write_file;


class ContentInstallTest : public testing::PlatformFixture {
 protected:
  fs::path game_dir(const Profile& profile) const { return profile_game_dir(data_, profile); }
  // A folder under saves counts as a world through its level.dat file. The content here is only a
  // word, so tests that use this helper depend on the file's presence and not on its data.
  fs::path make_world(const Profile& profile, const std::string& name) const {
    const fs::path world = game_dir(profile) / "saves" / name;
    write_file(world / "level.dat", "level");
    return world;
  }

  // A version of the resource pack MossTns1 for 1.20.1 whose one file is described by `file`.
  void serve_pack_version(const std::string& id, nlohmann::json file, std::vector<std::string> loaders = {"minecraft"},
                          std::string project = "MossTns1") {
    // A single file record is wrapped into a list, while an array is passed on as it is. The game
    // version is fixed at 1.20.1, which is also profile_'s version, so a test that serves a
    // version this way fails or passes by its file, project or loader and not by the game version.
    const nlohmann::json version = {{"id", id},
                                    {"project_id", project},
                                    {"version_number", "9"},
                                    {"version_type", "release"},
                                    {"date_published", "2024-01-01T00:00:00Z"},
                                    {"game_versions", {"1.20.1"}},
                                    {"loaders", loaders},
                                    {"files", file.is_array() ? file : nlohmann::json::array({file})},
                                    {"dependencies", nlohmann::json::array()}};
    server_.on(testing::kModrinthApiHost, "/v2/version/" + id, testing::json_answer(version.dump()));
  }
  // The file record of a served body: its address on the CDN, size and SHA-1.
  static nlohmann::json file_record(const std::string& name, const std::string& body, std::uint64_t size) {
    // The hash is taken from the body given here, whatever the server later sends for that
    // address. Tests use this to make a record disagree with its download. The address also has
    // MossTns1 in its path for every project.
    return {{"filename", name},
            {"url", "https://cdn.modrinth.com/data/MossTns1/" + name},
            {"size", size},
            {"hashes", {{"sha1", hex_digest(DigestAlgorithm::Sha1, body)}}}};
  }

  Profile profile_ = profile("1.20.1", Loader::Fabric);
};

TEST_F(ContentInstallTest, InstallsEachKindIntoItsFolderAndListsIt) {
  // Only the data pack row needs a world, since data packs live inside one; the other kinds go to
  // a folder of the whole profile.
  make_world(profile_, "Yeni Dünya");
  const struct {
    ContentKind kind;
    const char* project;
    const char* version;
    std::optional<std::string> world;
    fs::path folder;
    const char* file;
  } cases[] = {
      {ContentKind::ResourcePack, "MossTns1", "MsT120v1", {}, "resourcepacks", "moss-tones-1.0.zip"},
      {ContentKind::Shader, "DuskVl01", "DskV120a", {}, "shaderpacks", "dusk-veil-1.0.zip"},
      {ContentKind::DataPack, "QrryTrl1", "QrT120v1", "Yeni Dünya", fs::path("saves") / "Yeni Dünya" / "datapacks",
       "quarry-trails-1.0.zip"},
  };
  for (const auto& c : cases) {
    // The function returns the installed file's name, not its path, so the folder has to be worked
    // out separately below.
    auto installed = install_modrinth_content(data_, profile_, c.kind, c.project, c.version, c.world);
    ASSERT_TRUE(installed) << installed.error().text();
    EXPECT_EQ(*installed, c.file);
    const fs::path folder = game_dir(profile_) / c.folder;
    EXPECT_EQ(read_file_text(folder / c.file), fake_platform_file(c.file)->bytes());
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{c.file});  // no partial file left
    EXPECT_EQ(list_installed_content(data_, profile_, c.kind, c.world), std::vector<std::string>{c.file});
  }
  const auto cdn = requests_to(testing::kModrinthCdnHost);
  ASSERT_EQ(cdn.size(), 3u);
  EXPECT_EQ(cdn[0].path, "/data/MossTns1/versions/MsT120v1/moss-tones-1.0.zip");  // the primary file, not the first
}

TEST_F(ContentInstallTest, InstallsRealPacksIntoARealWorld) {
  ZENVAR_REQUIRE_FIXTURES(fixtures);
  const fs::path content = fixtures / "content";
  const fs::path world = game_dir(profile_) / "saves" / "Örnek Dünya";
  fs::create_directories(world);
  fs::copy_file(content / "world-sample" / "level.dat", world / "level.dat");
  const struct {
    ContentKind kind;
    const char* project;
    const char* loader;
    const char* file;
    std::optional<std::string> world;
  } packs[] = {{ContentKind::ResourcePack, "MossTns1", "minecraft", "sample-resourcepack.zip", {}},
               {ContentKind::Shader, "DuskVl01", "iris", "sample-shaderpack.zip", {}},
               {ContentKind::DataPack, "QrryTrl1", "datapack", "sample-datapack.zip", "Örnek Dünya"}};
  for (const auto& pack : packs) {
    const std::string bytes = read_file_text(content / pack.file);
    // The path has MossTns1 for all three packs because file_record builds its address that way;
    // the pack's real project appears only in the version's record below.
    server_.on(testing::kModrinthCdnHost, std::string("/data/MossTns1/") + pack.file, Answer{.body = bytes});
    const std::string version = std::string("real-") + pack.project;
    // The loader has to suit the kind, "minecraft" for a resource pack, "iris" for a shader and
    // "datapack" for a data pack, or the version would be refused before its file is fetched.
    serve_pack_version(version, file_record(pack.file, bytes, bytes.size()), {pack.loader}, pack.project);
    auto installed = install_modrinth_content(data_, profile_, pack.kind, pack.project, version, pack.world);
    ASSERT_TRUE(installed) << installed.error().text();
    // Dereferenced without a check: the install has just succeeded with the same kind and world,
    // so the target folder resolves.
    const fs::path folder = *content_target_dir(data_, profile_, pack.kind, pack.world);
    EXPECT_EQ(read_file_text(folder / pack.file), bytes);
  }
  EXPECT_EQ(list_worlds(data_, profile_), std::vector<std::string>{"Örnek Dünya"});
  EXPECT_EQ(folder_names(world / "datapacks"), std::vector<std::string>{"sample-datapack.zip"});
}

TEST_F(ContentInstallTest, TheSameFileAgainIsAlreadyInstalledEvenWithOnlyASha512) {
  const Profile newer = profile("1.21.4");
  // Two profiles are used because the two versions' records differ in the hashes they give.
  // Recognising the file already on disk has to work with whichever hash there is.
  for (const auto& [who, version, file] : {std::tuple{profile_, "MsT120v1", "moss-tones-1.0.zip"},
                                           std::tuple{newer, "MsT121v1", "moss-tones-1.1.zip"}}) {
    ASSERT_TRUE(install_modrinth_content(data_, who, ContentKind::ResourcePack, "MossTns1", version, std::nullopt));
    // Counted after the first install, so an unchanged count shows that the second one answered
    // from the file on disk without fetching it again.
    const std::size_t downloads = count_to(testing::kModrinthCdnHost);
    auto again = install_modrinth_content(data_, who, ContentKind::ResourcePack, "MossTns1", version, std::nullopt);
    ASSERT_TRUE(again) << again.error().text();
    EXPECT_EQ(*again, file);
    EXPECT_EQ(count_to(testing::kModrinthCdnHost), downloads);
  }
}

TEST_F(ContentInstallTest, AnotherFileOfTheSameNameIsNeverReplaced) {
  const fs::path existing = game_dir(profile_) / "resourcepacks" / "moss-tones-1.0.zip";
  // Written before the install, so the clash is found before any download begins, which the count
  // of zero CDN requests at the end confirms.
  write_file(existing, "the player's own pack");
  const auto clash = install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", "MsT120v1", {});
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error().text(), "Aynı adlı farklı bir dosya zaten var: moss-tones-1.0.zip");
  EXPECT_EQ(read_file_text(existing), "the player's own pack");
  EXPECT_EQ(count_to(testing::kModrinthCdnHost), 0u);
}

TEST_F(ContentInstallTest, InstallsOfOneFileAtOnceAllSucceedAndAStoppedDownloadBlocksNothing) {
  const auto pack = fake_platform_file("moss-tones-1.0.zip").value();
  // A body that takes a while, so the four installs overlap.
  server_.on(testing::kModrinthCdnHost, Url::parse(pack.url)->path(),
             Answer{.body = testing::Body::pattern(pack.size, pack.seed), .piece_size = 16 * 1024,
                    .pause = std::chrono::milliseconds(20)});
  // Each thread writes only its own element, and the vector keeps its size while they run, so the
  // references they hold stay valid and no lock is needed. Capturing the loop's reference by
  // reference binds to the element itself, which outlives the iteration.
  std::vector<Result<std::string>> results(4, std::string());
  std::vector<std::thread> installs;
  for (auto& result : results) {
    installs.emplace_back([&] {
      result = install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", "MsT120v1", std::nullopt);
    });
  }
  for (std::thread& install : installs) install.join();
  for (const auto& result : results) EXPECT_EQ(result ? *result : result.error().text(), "moss-tones-1.0.zip");
  const fs::path folder = game_dir(profile_) / "resourcepacks";
  EXPECT_EQ(read_file_text(folder / "moss-tones-1.0.zip"), pack.bytes());
  // Four installs but one request: those that did not download ended with the file that the first
  // one had put in place.
  EXPECT_EQ(count_to(testing::kModrinthCdnHost), 1u);

  // The finished pack has to go first. With it in place the next install would find the file
  // present and would not need to download, and the leftover partial file would not be put to the
  // test.
  fs::remove(folder / "moss-tones-1.0.zip");
  const std::string stopped = "moss-tones-1.0.zip." + Uuid::random_v4().to_string() + ".part";
  write_file(folder / stopped, "the start of a download that was stopped");
  const auto again = install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", "MsT120v1", {});
  EXPECT_EQ(again ? *again : again.error().text(), "moss-tones-1.0.zip");
  EXPECT_EQ(read_file_text(folder / "moss-tones-1.0.zip"), pack.bytes());
  EXPECT_EQ(folder_names(folder), std::vector<std::string>{"moss-tones-1.0.zip"});
}

// Of the files beside a pack's name, an install removes only the partial file that a stopped
// launcher left for that pack, under the exact name it drew: the pack's name, a lower-case random
// UUID and ".part". A browser's "<name>.part" (a download of the player's in progress), names
// that only look alike, another pack's partial file, and a link or a folder under a drawn name
// are someone else's and stay.
TEST_F(ContentInstallTest, OnlyThePartialFileALauncherDrewForThePackGoes) {
  // The folder is filled with near misses of one drawn name, and the install must tell them apart
  // by name and by kind of entry. The first half covers plain files; the second puts a link and
  // then a folder under the exact drawn name.
  const fs::path folder = game_dir(profile_) / "resourcepacks";
  const std::string uuid = Uuid::random_v4().to_string();
  std::string version_one = uuid;
  // Counted from zero, position 14 of a UUID's text is its version digit, after 8 digits, a dash,
  // 4 digits and a dash. Turning the 4 of a random UUID into 1 keeps the form valid but makes it a
  // name the launcher would not have drawn.
  version_one[14] = '1';
  const std::string drawn = "moss-tones-1.0.zip." + uuid + ".part";
  // In order: no UUID, upper-case letters, version 1, no dashes, a further ending, no dot before
  // the UUID, and another pack's name.
  const std::vector<std::string> kept_files = {
      "moss-tones-1.0.zip.part",
      "moss-tones-1.0.zip." + testing::ascii_upper(uuid) + ".part",
      "moss-tones-1.0.zip." + version_one + ".part",
      "moss-tones-1.0.zip." + Uuid::parse(uuid)->to_simple() + ".part",
      "moss-tones-1.0.zip." + uuid + ".part.crdownload",
      "moss-tones-1.0.zip" + uuid + ".part",
      "moss-tones-1.1.zip." + uuid + ".part",
  };
  for (const std::string& name : kept_files) write_file(folder / name, "the player's " + name);
  write_file(folder / drawn, "the start of a download that was stopped");

  ASSERT_TRUE(install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", "MsT120v1", {}));
  std::vector<std::string> kept = kept_files;
  kept.push_back("moss-tones-1.0.zip");
  // The full list must match, so a near miss that was removed and a drawn file that stayed would
  // both fail here.
  std::ranges::sort(kept);
  EXPECT_EQ(folder_names(folder), kept);
  for (const std::string& name : kept_files) EXPECT_EQ(read_file_text(folder / name), "the player's " + name);

  // A link and a folder under the drawn name itself.
  const fs::path elsewhere = dir_.path() / "elsewhere.zip";
  write_file(elsewhere, "the player's pack elsewhere");
  // Removed so that the next install runs in full again; the same is done before the folder case
  // below.
  fs::remove(folder / "moss-tones-1.0.zip");
  fs::create_symlink(elsewhere, folder / drawn);
  ASSERT_TRUE(install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", "MsT120v1", {}));
  // is_symlink looks at the link itself and not at its target, so this proves that the link
  // stayed. The target's text is compared at the end, which shows that nothing was written or
  // deleted through it.
  EXPECT_TRUE(fs::is_symlink(folder / drawn));
  fs::remove(folder / drawn);
  fs::remove(folder / "moss-tones-1.0.zip");
  fs::create_directory(folder / drawn);
  write_file(folder / drawn / "inside", "x");
  ASSERT_TRUE(install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", "MsT120v1", {}));
  EXPECT_EQ(read_file_text(folder / drawn / "inside"), "x");
  EXPECT_EQ(read_file_text(elsewhere), "the player's pack elsewhere");
}

// A file that another program (a browser, a file manager) puts at the pack's name while the
// pack downloads stays: the install fails saying the name is taken, unless the file is the pack
// itself, and leaves no partial file.
TEST_F(ContentInstallTest, AFileThatAppearsAtThePacksNameDuringItsDownloadStays) {
  // The server's own copy of the pack gives the bytes for the case where the file that appears is
  // the pack itself, and the address at which the request is caught.
  const auto pack = fake_platform_file("moss-tones-1.0.zip").value();
  const fs::path folder = game_dir(profile_) / "resourcepacks";
  const fs::path destination = folder / "moss-tones-1.0.zip";
  const struct {
    std::string name;
    std::string appears;
    std::string outcome;
  } cases[] = {
      {"another file", "the player's own pack", "Aynı adlı farklı bir dosya zaten var: moss-tones-1.0.zip"},
      {"the pack itself", pack.bytes(), "moss-tones-1.0.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with the name free. Otherwise the file left by the first case would make
    // the second one fail before its download.
    fs::remove_all(folder);
    // The request comes once the install has found the name free and begun its download.
    server_.on(testing::kModrinthCdnHost, Url::parse(pack.url)->path(), [&](const testing::RecordedRequest&) {
      write_file(destination, c.appears);
      return Answer{.body = testing::Body::pattern(pack.size, pack.seed)};
    });
    const auto installed = install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", "MsT120v1", {});
    // One string holds either result: the file name on success, the error's text on failure. The
    // bytes alone decide between them, since the file appears at the same moment in both cases.
    EXPECT_EQ(installed ? *installed : installed.error().text(), c.outcome);
    EXPECT_TRUE(read_file_text(destination) == c.appears) << "the file at the pack's name was replaced";
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{"moss-tones-1.0.zip"});
  }
}

TEST_F(ContentInstallTest, RefusesVersionsThatDoNotSuitTheProjectKindOrProfile) {
  // This version suits the project, game version and kind, and lacks only files, so the missing
  // file is the one reason left to refuse it.
  server_.on(testing::kModrinthApiHost, "/v2/version/empty", testing::json_answer(
      R"({"id":"empty","project_id":"MossTns1","version_number":"0","version_type":"release","date_published":"",
          "game_versions":["1.20.1"],"loaders":[],"files":[],"dependencies":[]})"));
  // The world exists, so the data pack rows fail for the world they name and not because the
  // profile has none.
  make_world(profile_, "Dünya");
  // Some rows break two rules and so fix the order of the checks. DuskVl01 is a shader project,
  // yet asking for it as a resource pack with MossTns1's version reports the wrong project and not
  // the wrong kind. "a/b" and ".." would change the path of the API request if they were accepted
  // as ids, and 200 characters is too long for one.
  const struct {
    ContentKind kind;
    std::string project;
    std::string version;
    std::optional<std::string> world;
    Profile who;
    std::string_view message;
  } cases[] = {
      {ContentKind::ResourcePack, "MossTns1", "a/b", {}, profile_, "Modrinth kimliği geçersiz."},
      {ContentKind::ResourcePack, "MossTns1", "..", {}, profile_, "Modrinth kimliği geçersiz."},
      {ContentKind::ResourcePack, "MossTns1", std::string(200, 'v'), {}, profile_, "Modrinth kimliği geçersiz."},
      {ContentKind::ResourcePack, "DuskVl01", "MsT120v1", {}, profile_, "Sürüm bu projeye ait değil."},
      {ContentKind::Shader, "MossTns1", "MsT120v1", {}, profile_, "Proje bu içerik türünde değil."},
      {ContentKind::DataPack, "MossTns1", "MsT120v1", "Dünya", profile_, "Proje bu içerik türünde değil."},
      {ContentKind::Shader, "DuskVl01", "DskV120s", {}, profile_, "Sürüm bu içerik türü için uygun değil."},
      {ContentKind::ResourcePack, "MossTns1", "MsT120v1", {}, profile("1.21.4"),
       "Bu sürüm profilin Minecraft sürümüyle uyumlu değil."},
      {ContentKind::ResourcePack, "MossTns1", "empty", {}, profile_, "Sürümde indirilecek dosya yok."},
      {ContentKind::DataPack, "QrryTrl1", "QrT120v1", {}, profile_, "Veri paketi için bir dünya seç."},
      {ContentKind::DataPack, "QrryTrl1", "QrT120v1", "Yok", profile_, "Dünya bulunamadı."},
      {ContentKind::DataPack, "QrryTrl1", "QrT120v1", "../Dünya", profile_, "Dünya adı geçersiz."},
  };
  for (const auto& c : cases) {
    const auto result = install_modrinth_content(data_, c.who, c.kind, c.project, c.version, c.world);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().text(), c.message);
  }
  // None of these refusals may reach the CDN or create the target folder: a version is judged in
  // full before anything is fetched or written for it.
  EXPECT_EQ(count_to(testing::kModrinthCdnHost), 0u);
  EXPECT_FALSE(fs::exists(game_dir(profile_) / "resourcepacks"));
}

TEST_F(ContentInstallTest, RefusesUnsafeFileRecordsAndBadDownloadsLeavingNoFile) {
  // The records below promise these 5000 bytes and their SHA-1. The answers break that promise one
  // at a time: 4999 bytes, 5001 bytes, and 5000 bytes made from another seed, which only the hash
  // can tell apart.
  const std::string body = testing::pattern_bytes(0, 5000, 77);
  server_.on(testing::kModrinthCdnHost, "/data/MossTns1/good.zip", Answer{.body = body});
  server_.on(testing::kModrinthCdnHost, "/data/MossTns1/short.zip", Answer{.body = body.substr(0, 4999)});
  server_.on(testing::kModrinthCdnHost, "/data/MossTns1/long.zip", Answer{.body = body + "x"});
  server_.on(testing::kModrinthCdnHost, "/data/MossTns1/other.zip", Answer{.body = testing::pattern_bytes(0, 5000, 78)});
  server_.on(testing::kModrinthCdnHost, "/data/MossTns1/missing.zip", Answer{.status = 404});
  server_.on(testing::kModrinthCdnHost, "/data/MossTns1/away.zip", testing::redirect_to(302, "https://example.com/away.zip"));
  // The target has no host, so it stays on the CDN, unlike the redirect above it that leads to
  // another host.
  server_.on(testing::kModrinthCdnHost, "/data/MossTns1/hop.zip", testing::redirect_to(302, "/data/MossTns1/good.zip"));

  const auto record = [&](std::string name) { return file_record(name, body, 5000); };
  // Starts from a good record and replaces one field, so that a row fails for that field alone.
  const auto changed = [&](std::string name, const char* key, nlohmann::json value) {
    nlohmann::json made = record(std::move(name));
    made[key] = std::move(value);
    return made;
  };
  // A file that is not what its record says is named with its address before the reason.
  const auto refused_download = [](const std::string& name, const std::string& reason) {
    return name + " indirilemedi (https://cdn.modrinth.com/data/MossTns1/" + name + "): " + reason;
  };
  // The plain messages come from the record check, before any download; those made by
  // refused_download come after bytes were received. The last row has the right SHA-1 with a
  // well-formed but wrong SHA-512, so matching one hash is not enough when two are given.
  const struct {
    nlohmann::json file;
    std::string message;
  } refused[] = {
      {record("../../x.jar"), "Mod dosya adı güvenli değil."},
      {record(".hidden.zip"), "Mod dosya adı güvenli değil."},
      {record("pack.exe"), "Mod dosya adı güvenli değil."},
      {record("con.zip"), "Mod dosya adı güvenli değil."},
      {record("a\tb.zip"), "Mod dosya adı güvenli değil."},
      {changed("good.zip", "url", "https://example.com/good.zip"), "Mod dosyası onaylı Modrinth CDN adresinde değil."},
      {changed("good.zip", "url", "https://cdn.modrinth.com:8443/good.zip"),
       "Mod dosyası onaylı Modrinth CDN adresinde değil."},
      {changed("good.zip", "size", 0), "Mod dosya boyutu geçersiz."},
      {changed("good.zip", "hashes", nlohmann::json::object()), "Mod sağlama toplamı eksik."},
      {changed("good.zip", "hashes", {{"sha1", "abc"}}), "Mod sağlama toplamı geçersiz."},
      {record("short.zip"), refused_download("short.zip", "Mod dosyası eksik indirildi.")},
      {record("long.zip"), refused_download("long.zip", "Mod boyutu beklenen değeri aşıyor.")},
      {record("other.zip"), refused_download("other.zip", "Mod sağlama toplamı doğrulanamadı.")},
      {changed("good.zip", "hashes", {{"sha1", hex_digest(DigestAlgorithm::Sha1, body)}, {"sha512", std::string(128, 'a')}}),
       refused_download("good.zip", "Mod sağlama toplamı doğrulanamadı.")},
  };
  int n = 0;
  for (const auto& c : refused) {
    // A new id for each row, bad0, bad1 and so on, gives each record its own address on the API
    // host, so no row can be answered with an earlier row's version.
    const std::string id = "bad" + std::to_string(n++);
    serve_pack_version(id, c.file);
    const auto result = install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", id, {});
    ASSERT_FALSE(result) << c.file.dump();
    EXPECT_EQ(result.error().text(), c.message) << c.file.dump();
  }
  const struct {
    const char* version;
    const char* file;
    std::string_view reason;
  } failed[] = {{"missing", "missing.zip", "HTTP 404 Not Found"}, {"away", "away.zip", "Modrinth yönlendirmesi reddedildi"}};
  // Only a part of the text is compared, since the error says more than the reason itself.
  for (const auto& c : failed) {
    serve_pack_version(c.version, record(c.file));
    const auto result = install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", c.version, {});
    ASSERT_FALSE(result) << c.version;
    EXPECT_NE(result.error().text().find(c.reason), std::string::npos) << result.error().text();
  }
  // One check after all the failures is enough: a partial or rejected file from any of them would
  // still be lying here.
  EXPECT_EQ(folder_names(game_dir(profile_) / "resourcepacks"), std::vector<std::string>{});

  serve_pack_version("hop", record("hop.zip"));  // a redirect within the CDN is followed
  ASSERT_TRUE(install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", "hop", {}));
  EXPECT_EQ(read_file_text(game_dir(profile_) / "resourcepacks" / "hop.zip"), body);
}

TEST_F(ContentInstallTest, TheMirrorsBrokenPackFailsEachWayLeavingNoFile) {
  // These versions are already known to the server, so nothing is set up here; each of the four
  // fails at a different point: hash, length, redirect and file name.
  const struct {
    const char* version;
    std::string_view message;
  } cases[] = {{"BrkSha01", "Mod sağlama toplamı doğrulanamadı."},
               {"BrkShr01", "Mod dosyası eksik indirildi."},
               {"BrkRdr01", "Modrinth yönlendirmesi reddedildi"},
               {"BrkNam01", "Mod dosya adı güvenli değil."}};
  for (const auto& c : cases) {
    const auto result = install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "BrknTns1", c.version, {});
    ASSERT_FALSE(result) << c.version;
    EXPECT_NE(result.error().text().find(c.message), std::string::npos) << result.error().text();
  }
  // The redirect has to be refused before it is followed. A request that was sent and then
  // discarded would be counted here.
  EXPECT_EQ(count_to("example.com"), 0u);
  EXPECT_EQ(folder_names(game_dir(profile_) / "resourcepacks"), std::vector<std::string>{});
  // Looks outside the pack folder too, for a file under the name that the last version's refusal
  // concerns.
  EXPECT_FALSE(fs::exists(data_ / "broken-tones-name.zip"));
}

TEST_F(ContentInstallTest, RefusesLinkedFoldersOnTheWayToTheTarget) {
  const fs::path elsewhere = dir_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  // With a level.dat the linked folder would pass as a world, so the link is the only thing wrong
  // with it.
  write_file(elsewhere / "level.dat", "level");
  const fs::path game = game_dir(profile_);
  fs::create_directories(game / "saves");
  fs::create_directory_symlink(elsewhere, game / "saves" / "Bağlı");
  fs::create_directory_symlink(elsewhere, game / "resourcepacks");

  const auto world = install_modrinth_content(data_, profile_, ContentKind::DataPack, "QrryTrl1", "QrT120v1", "Bağlı");
  ASSERT_FALSE(world);
  EXPECT_EQ(world.error().text(), "Bağlantı klasörü reddedildi.");
  const auto packs = install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", "MsT120v1", {});
  ASSERT_FALSE(packs);
  EXPECT_EQ(packs.error().text(), "Bağlantı klasörü reddedildi.");
  // Nothing was written through either link: no datapacks folder and no pack beside level.dat.
  EXPECT_EQ(folder_names(elsewhere), std::vector<std::string>{"level.dat"});
  // Listing does not follow the link either, and gives an empty list where the install gives an
  // error.
  EXPECT_TRUE(list_installed_content(data_, profile_, ContentKind::ResourcePack, {}).empty());

  // remove_all deletes the links inside the folder and not what they point to, so elsewhere is
  // still there to be linked again.
  fs::remove_all(game);  // a game folder that is itself a link
  fs::create_directory_symlink(elsewhere, game);
  EXPECT_EQ(content_target_dir(data_, profile_, ContentKind::Shader, {}).error().text(), "Bağlantı klasörü reddedildi.");
}

TEST_F(ContentInstallTest, ContentVersionsPutReleasesFirstThenTheLatest) {
  const auto entry = [](std::string id, std::string type, std::string date, std::string game = "1.20.1",
                        std::string loader = "datapack") {
    return nlohmann::json{{"id", id},          {"project_id", "QrryTrl1"}, {"version_number", id},
                          {"version_type", type}, {"date_published", date},  {"game_versions", {game}},
                          {"loaders", {loader}},  {"files", nlohmann::json::array()}, {"dependencies", nlohmann::json::array()}};
  };
  // The release leads although it is the oldest. The rest follow by date alone, beta or alpha:
  // March 2025, January 2025, June 2024. The last two entries are left out, one for its game
  // version 1.19.2 and the other for its loader fabric, which is no data pack loader.
  const nlohmann::json versions = {entry("beta24", "beta", "2024-06-01"), entry("rel20", "release", "2020-01-01"),
                                   entry("alpha25", "alpha", "2025-01-01"), entry("beta25", "beta", "2025-03-01"),
                                   entry("old-game", "release", "2025-01-01", "1.19.2"),
                                   entry("as-mod", "release", "2025-01-01", "1.20.1", "fabric")};
  server_.on(testing::kModrinthApiHost, "/v2/project/QrryTrl1/version", testing::json_answer(versions.dump()));
  auto listed = list_content_versions(ContentKind::DataPack, "QrryTrl1", "1.20.1");
  ASSERT_TRUE(listed) << listed.error().text();
  std::vector<std::string> order;
  for (const ContentVersionEntry& e : *listed) order.push_back(e.id);
  EXPECT_EQ(order, (std::vector<std::string>{"rel20", "beta25", "alpha25", "beta24"}));
  // Compares the text exactly, so the order of the fields counts, and so does the absence of the
  // record's project, files and dependencies.
  EXPECT_EQ(json::write_text((*listed)[0]),
            R"({"id":"rel20","version_number":"rel20","version_type":"release","date_published":"2020-01-01",)"
            R"("game_versions":["1.20.1"],"loaders":["datapack"]})");

  EXPECT_EQ(list_content_versions(ContentKind::Shader, "QrryTrl1", "1.20.1").error().text(),
            "Proje bu içerik türünde değil.");
  auto shaders = list_content_versions(ContentKind::Shader, "DuskVl01", "1.20.1");
  ASSERT_TRUE(shaders);
  ASSERT_EQ(shaders->size(), 1u);  // the sodium version is no shader pack
  EXPECT_EQ((*shaders)[0].id, "DskV120a");
}

TEST_F(ContentInstallTest, ListsWorldsInCaseBlindOrder) {
  // Plain byte order would give Alpha, Gamma, beta, because capitals sort before small letters;
  // the expected list puts beta in the middle.
  for (const char* name : {"Gamma", "beta", "Alpha"}) make_world(profile_, name);
  const fs::path saves = game_dir(profile_) / "saves";
  // None of the entries from here on is a world: a folder without level.dat, one whose level.dat
  // is itself a folder, a plain file, a link to a real world, and a folder whose name is not valid
  // UTF-8.
  fs::create_directories(saves / "No Level");
  fs::create_directories(saves / "Folder Level" / "level.dat");
  write_file(saves / "plain-file", "x");
  fs::create_directory_symlink(saves / "Gamma", saves / "Linked");
  write_file(saves / std::string("bad\xff") / "level.dat", "x");
  EXPECT_EQ(list_worlds(data_, profile_), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
  EXPECT_EQ(content_target_dir(data_, profile_, ContentKind::DataPack, "Folder Level").error().text(),
            "Dünya bulunamadı.");
  // With no world chosen, listing data packs gives an empty list, while installing one in that
  // state is an error.
  EXPECT_TRUE(list_installed_content(data_, profile_, ContentKind::DataPack, std::nullopt).empty());
}

class ContentInstallKills : public ContentInstallTest {};

// An install killed at each of its steps, whether the pack takes its name by a rename or, where
// the file system makes neither no-replace renames nor hard links, by a copy, leaves at the
// pack's name nothing or the whole pack, never touches the player's "<name>.part" beside it, and
// the next install ends with the pack, what the killed one left gone.
TEST_F(ContentInstallKills, AnInstallKilledAtAnyStepIsFinishedByTheNext) {
  const auto pack = fake_platform_file("moss-tones-1.0.zip").value();
  const fs::path folder = game_dir(profile_) / "resourcepacks";
  const fs::path destination = folder / "moss-tones-1.0.zip";
  const fs::path browsers = folder / "moss-tones-1.0.zip.part";
  // Drops the file name and keeps success or error, the form in which run_watched and the checks
  // below use an install.
  const auto install = [&]() -> Status {
    auto installed = install_modrinth_content(data_, profile_, ContentKind::ResourcePack, "MossTns1", "MsT120v1", {});
    if (!installed) return std::unexpected(installed.error());
    return {};
  };
  // Each run starts from the same folders, so that its calls come in the same order.
  const auto prepare = [&] {
    // Removing the whole folder also clears a partial file whose random name the test cannot know.
    fs::remove_all(folder);
    write_file(browsers, "a browser's download in progress");
  };
  const std::vector<std::string> installed{"moss-tones-1.0.zip", "moss-tones-1.0.zip.part"};
  // Checks the browser's file before and after the new install, so the killed run and the one that
  // follows are each held to leaving it alone. The assertion inside returns from this lambda only,
  // so after a failure the loop goes on to the next moment.
  const auto installs_again = [&](const std::string& moment) {
    EXPECT_EQ(read_file_text(browsers), "a browser's download in progress") << moment;
    const Status again = install();
    ASSERT_TRUE(again) << moment << ": " << again.error().text();
    EXPECT_EQ(folder_names(folder), installed) << moment;
    EXPECT_TRUE(read_file_text(destination) == pack.bytes()) << moment << ": not the whole pack";
    EXPECT_EQ(read_file_text(browsers), "a browser's download in progress") << moment;
  };
  // The copy is reached by refusing the calls that would be preferred to it. Argument 4 of
  // renameat2, counted from zero, is its flags, so only renames that ask for no replacement fail
  // with EINVAL; hard links fail with EPERM through either call.
  const std::pair<std::string, std::vector<testing::SyscallRefusal>> ways[] = {
      {"by rename", {}},
      {"by copy",
       {{SYS_renameat2, EINVAL, std::pair{4U, RENAME_NOREPLACE}}, {SYS_link, EPERM, {}}, {SYS_linkat, EPERM, {}}}},
  };
  for (const auto& [way, refusals] : ways) {
    prepare();
    // A run without a kill comes first, and its recorded calls become the list of moments to kill
    // at. An index from this list means the same step in a later run only because prepare()
    // restores the same start.
    const testing::WatchedRun whole = testing::run_watched(&server_, refusals, {}, install);
    ASSERT_EQ(whole.ended, 100) << way << ": " << whole.failure;
    EXPECT_EQ(folder_names(folder), installed) << way;
    // A list that is too short would let the loop below pass while testing next to nothing.
    ASSERT_GE(whole.calls.size(), 2u) << way;
    for (std::size_t at = 0; at < whole.calls.size(); ++at) {
      const std::string moment = way + ", killed at " + testing::describe(whole.calls[at]);
      prepare();
      const testing::WatchedRun killed = testing::run_watched(&server_, refusals, {{at, testing::kKillAtCall}}, install);
      // Ending by SIGKILL proves that the run reached the chosen call; a run that finished
      // normally would mean that the order of calls had shifted.
      EXPECT_EQ(killed.ended, SIGKILL) << moment;
      // symlink_status does not follow links, so even a dangling link at the pack's name would
      // count as present and be compared.
      if (fs::exists(fs::symlink_status(destination))) {
        EXPECT_TRUE(read_file_text(destination) == pack.bytes()) << moment << ": not the whole pack";
      }
      installs_again(moment);
    }
  }

  // What a kill in the middle of the copy leaves: the verified partial file whole, and the start
  // of its copy under the pack's name.
  for (const std::size_t copied : {std::size_t{0}, pack.bytes().size() / 2}) {
    const std::string moment = "killed with " + std::to_string(copied) + " bytes copied";
    prepare();
    write_file(folder / ("moss-tones-1.0.zip." + Uuid::random_v4().to_string() + ".part"), pack.bytes());
    // The file at the pack's name is empty or half the pack. Beside a whole partial file under a
    // drawn name, such a beginning is taken for the launcher's own unfinished copy, and the next
    // install completes it instead of reporting a clash.
    write_file(destination, pack.bytes().substr(0, copied));
    installs_again(moment);
  }
  // A download killed before its partial file was whole published nothing: a file at the pack's
  // name, even one whose bytes begin the same, is someone else's.
  prepare();
  const fs::path unfinished = folder / ("moss-tones-1.0.zip." + Uuid::random_v4().to_string() + ".part");
  write_file(unfinished, pack.bytes().substr(0, pack.bytes().size() / 2));
  // The first 100 bytes match the pack, as in the case above, but the partial file beside them
  // holds only half of it. A copy starts only from a whole, verified partial file, so these bytes
  // cannot be the launcher's.
  write_file(destination, pack.bytes().substr(0, 100));
  const Status refused = install();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Aynı adlı farklı bir dosya zaten var: moss-tones-1.0.zip");
  EXPECT_TRUE(read_file_text(destination) == pack.bytes().substr(0, 100));
  // Although the install was refused, the unfinished partial file is gone; the foreign file and
  // the browser's download remain.
  EXPECT_EQ(folder_names(folder), installed);
}

TEST(ContentNames, WorldNamesAreOnePlainName) {
  // World names are held to looser rules than pack file names: spaces, letters beyond ASCII, a
  // device name such as CON and a trailing dot or space all pass. The longest accepted name here
  // has 120 characters; 121 is refused below.
  for (const std::string& name : std::vector<std::string>{"World", "Yeni Dünya 2", "a", std::string(120, 'w'), "CON", "trailing. "}) {
    EXPECT_TRUE(sanitize_file_name(name)) << name;
  }
  // Refused are the empty name, the two dot names, separators and the other characters that
  // Windows forbids in names, and control characters, including DEL and U+0085, which lies beyond
  // ASCII.
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b",
                                 "a\nb", "a\x7f", "a\u0085", std::string(121, 'w')}) {
    EXPECT_FALSE(sanitize_file_name(name)) << name;
  }
}

TEST(ContentNames, KindsAreReadFromTheirTexts) {
  EXPECT_EQ(parse_content_kind("shader").value(), ContentKind::Shader);
  EXPECT_EQ(content_kind_text(ContentKind::DataPack), "datapack");
  // The match is exact: a capital letter or a plural is refused, and "mod" is not a kind of
  // content here.
  for (const char* text : {"mod", "Shader", "resourcepacks", ""}) {
    EXPECT_EQ(parse_content_kind(text).error().text(), "İçerik türü geçersiz.") << text;
  }
}

}  // namespace
}  // namespace zenvar

/*
 * Tests the two stages a mod file passes on its way to disk. check_modrinth_file judges the record
 * alone, by name, size, hashes and address, and needs no server. download_approved_mod then
 * fetches the body from the CDN host that the fixture's server answers for, and puts it at the
 * destination under its final name. The download tests compare the whole folder afterwards, so a
 * partial file left behind shows up as well as a wrong destination.
 */
#include "platforms/approved_download.h"

#include <gtest/gtest.h>

#include "foundation/clients.h"
#include "foundation/digest.h"
#include "platform_fixture.h"
#include "platforms/modrinth_file_check.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::read_file_text;
using testing::write_file;

// Forty hex digits satisfy the check of a SHA-1's form; no body is compared with this value.
constexpr std::string_view kSha1 = "0123456789abcdef0123456789abcdef01234567";

ModrinthFile mod_file(std::string name, std::uint64_t size = 10, Hashes hashes = {.sha1 = std::string(kSha1)}) {
  return ModrinthFile{.filename = std::move(name),
                      .url = "https://cdn.modrinth.com/data/x/versions/y/file.jar",
                      .size = size,
                      .hashes = std::move(hashes)};
}

TEST(ModrinthFileCheck, AppliesItsRulesInOrder) {
  const std::string valid_sha512(128, 'A');
  // A name may have 180 bytes with its ending: 176 + 4 for ".jar" passes, 177 + 4 = 181 does not.
  // The Windows device names con, aux, lpt9 and com1 are refused in either case and even before a
  // further dot, as in COM1.tar.jar, while com0, console and conx only resemble them. An empty
  // list of endings accepts no name.
  const struct {
    ModrinthFile file;
    std::vector<std::string_view> endings;
    std::string_view message;  // empty: accepted
  } cases[] = {
      {mod_file("sodium-0.5.jar"), {".jar"}, ""},
      {mod_file("mod.JAR"), {".jar"}, ""},
      {mod_file("com0.jar"), {".jar"}, ""},
      {mod_file("console.jar"), {".jar"}, ""},
      {mod_file("conx.jar"), {".jar"}, ""},
      {mod_file(std::string(176, 'n') + ".jar"), {".jar"}, ""},
      {mod_file("pack.zip"), {".zip", ".jar"}, ""},
      {mod_file("con.jar"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file("Aux.jar"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file("lpt9.jar"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file("COM1.tar.jar"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file(std::string(177, 'n') + ".jar"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file(".jar"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file("a..b.jar"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file("../../x.jar"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file("mods/x.jar"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file("pack.zip"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file("my mod.jar"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file("çam.jar"), {".jar"}, "Mod dosya adı güvenli değil."},
      {mod_file("mod.jar"), {}, "Mod dosya adı güvenli değil."},
      {mod_file("mod.jar", 0), {".jar"}, "Mod dosya boyutu geçersiz."},
      {mod_file("mod.jar", kMaxModFileBytes), {".jar"}, ""},
      {mod_file("mod.jar", kMaxModFileBytes + 1), {".jar"}, "Mod dosya boyutu geçersiz."},
      {mod_file("mod.jar", 10, {}), {".jar"}, "Mod sağlama toplamı eksik."},
      {mod_file("mod.jar", 10, {.sha512 = valid_sha512}), {".jar"}, ""},
      {mod_file("mod.jar", 10, {.sha1 = std::string(39, 'a')}), {".jar"}, "Mod sağlama toplamı geçersiz."},
      {mod_file("mod.jar", 10, {.sha1 = std::string(40, 'g')}), {".jar"}, "Mod sağlama toplamı geçersiz."},
      {mod_file("mod.jar", 10, {.sha1 = std::string(kSha1), .sha512 = "abc"}), {".jar"},
       "Mod sağlama toplamı geçersiz."},
  };
  // The size limit is inclusive. One good hash does not excuse a malformed other: the last row has
  // a valid SHA-1 but fails for its SHA-512 "abc".
  for (const auto& c : cases) {
    const Status checked = check_modrinth_file(c.file, c.endings);
    EXPECT_EQ(checked ? "" : checked.error().text(), c.message) << c.file.filename << " " << c.file.size;
  }
  // Each address differs from an approved one in a single respect: scheme, query, user info,
  // another Modrinth host, or a host that merely begins with the CDN's name.
  for (const char* url : {"http://cdn.modrinth.com/a.jar", "https://cdn.modrinth.com/a.jar?x=1",
                          "https://u:p@cdn.modrinth.com/a.jar", "https://api.modrinth.com/a.jar",
                          "https://cdn.modrinth.com.example.org/a.jar"}) {
    ModrinthFile file = mod_file("a.jar");
    file.url = url;
    EXPECT_EQ(check_modrinth_file(file, kModFileEndings).error().text(),
              "Mod dosyası onaylı Modrinth CDN adresinde değil.")
        << url;
  }
}

class ApprovedDownloadTest : public testing::PlatformFixture {
 protected:
  ApprovedDownloadTest() {
    // body_ is declared below but already filled here, because member initialisers run before the
    // constructor's body. The record gets its size and both hashes from the same bytes, so the
    // download verifies.
    server_.on("cdn.modrinth.com", "/data/x/versions/y/file.jar", testing::Answer{.body = body_});
    file_ = mod_file("file.jar", body_.size(), {.sha1 = hex_digest(DigestAlgorithm::Sha1, body_),
                                                .sha512 = hex_digest(DigestAlgorithm::Sha512, body_)});
    fs::create_directories(folder_);
  }
  Status download(const std::atomic<bool>& cancel) {
    auto client = modrinth_client(true);
    return download_approved_mod(*client, file_, folder_ / "file.jar", cancel, kModFileEndings);
  }

  std::string body_ = testing::pattern_bytes(0, 200'000, 5);
  ModrinthFile file_;
  fs::path folder_ = dir_.path() / "mods";
  std::atomic<bool> never_{false};
};

TEST_F(ApprovedDownloadTest, ReplacesTheDestinationOnlyWithAVerifiedFile) {
  write_file(folder_ / "file.jar", "older");
  // The name differs from this download's own partial file, file.jar.part, so it must neither
  // block the download nor be removed by it.
  write_file(folder_ / "file.part", "another download's partial file");  // a sibling's name
  ASSERT_TRUE(download(never_));
  EXPECT_EQ(read_file_text(folder_ / "file.jar"), body_);
  EXPECT_EQ(folder_names(folder_), (std::vector<std::string>{"file.jar", "file.part"}));
}

TEST_F(ApprovedDownloadTest, ALeftOverPartialFileStopsTheDownloadUntouched) {
  write_file(folder_ / "file.jar.part", "left by a crash");
  const Status result = download(never_);
  ASSERT_FALSE(result);
  // The text is the system's reason for a path that exists already: the partial file is created
  // anew and not opened over an older one.
  EXPECT_EQ(result.error().text(), "File exists: " + (folder_ / "file.jar.part").string());
  EXPECT_EQ(read_file_text(folder_ / "file.jar.part"), "left by a crash");
  EXPECT_FALSE(fs::exists(folder_ / "file.jar"));
}

TEST_F(ApprovedDownloadTest, ACancelledDownloadLeavesNothing) {
  const std::atomic<bool> cancelled{true};
  // The flag is set before the call, so this covers a cancel known from the start, not one that
  // arrives midway.
  const Status result = download(cancelled);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "İşlem iptal edildi.");
  EXPECT_TRUE(folder_names(folder_).empty());
}

}  // namespace
}  // namespace zenvar

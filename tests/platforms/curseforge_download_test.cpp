/*
 * Checks which addresses a CurseForge file may come from, and that a download either puts the
 * verified file in place or leaves the mods folder as it was. Each download test starts from a
 * record whose size and SHA-1 match the bytes served by the fake file server, then changes one
 * thing: the address, the redirects, the body, the digest or the cancel flag. The folder listing
 * afterwards shows whether partial files remain, and the server's request counts show whether a
 * refusal came before anything was sent.
 */
#include "platforms/curseforge_download.h"

#include <gtest/gtest.h>

#include <cctype>

#include "foundation/digest.h"
#include "platform_fixture.h"
#include "platforms/curseforge_projects.h"
#include "records/json/document.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using testing::folder_names;
using testing::Answer;
using testing::read_file_text;
using testing::write_file;

constexpr std::string_view kEdge = "edge.forgecdn.net";
constexpr std::string_view kMedia = "mediafilez.forgecdn.net";

class CurseForgeDownloadTest : public testing::PlatformFixture {
 protected:
  // The member initializers below run before this body, so body_ and folder_ are ready to use
  // here. The target folder is created because the tests list it even after a refused download.
  CurseForgeDownloadTest() {
    server_.on(kEdge, "/files/1/x.jar", Answer{.body = body_});
    fs::create_directories(folder_);
  }
  // Size and SHA-1 describe body_ whatever address is given, so a test that changes only the
  // address fails for the address or for what is served there.
  ModrinthFile record(std::string url = "https://edge.forgecdn.net/files/1/x.jar") const {
    return ModrinthFile{.filename = "x.jar",
                        .url = std::move(url),
                        .size = body_.size(),
                        .primary = true,
                        .hashes = {.sha1 = hex_digest(DigestAlgorithm::Sha1, body_)}};
  }
  Status download(const ModrinthFile& file, const CurseForgeProgress* progress = nullptr) {
    return download_curseforge_file(file, target_, never_, progress);
  }

  // More than two pieces of 64 KiB (131,072 bytes), so a full download has to report progress at
  // least three times.
  std::string body_ = testing::pattern_bytes(0, 150'000, 9);
  fs::path folder_ = dir_.path() / "mods";
  // Built from folder_, which must stay declared above it because members are initialized in
  // declaration order.
  fs::path target_ = folder_ / "x.jar";
  // The cancel flag for downloads that should run to their end; no test sets it.
  std::atomic<bool> never_{false};
};

TEST(CurseForgeHosts, OnlyTheTwoFileServersOverHttps) {
  // An explicit port 443 is the HTTPS default and host names ignore case, so both spellings still
  // name an accepted server.
  for (const char* address : {"https://edge.forgecdn.net/files/1/x.jar", "https://mediafilez.forgecdn.net/a.zip",
                              "https://edge.forgecdn.net:443/files/1/x.jar", "https://EDGE.forgecdn.net/x.jar"}) {
    EXPECT_TRUE(is_curseforge_host(address)) << address;
  }
  // Comparing only the start of the host would let edge.forgecdn.net.example.com through, and
  // comparing only its end would let cdn.edge.forgecdn.net through; the whole name has to match.
  // User names, other ports and plain HTTP are refused even on the right host.
  for (const char* address : {"http://edge.forgecdn.net/x.jar", "https://user@edge.forgecdn.net/x.jar",
                              "https://u:p@edge.forgecdn.net/x.jar", "https://edge.forgecdn.net:8443/x.jar",
                              "https://cdn.edge.forgecdn.net/x.jar", "https://media.forgecdn.net/x.jar",
                              "https://edge.forgecdn.net.example.com/x.jar", "https://127.0.0.1/x.jar", "edge.forgecdn.net/x",
                              ""}) {
    EXPECT_FALSE(is_curseforge_host(address)) << address;
  }
}

TEST_F(CurseForgeDownloadTest, DownloadsAVerifiedFileAndReportsEveryPiece) {
  write_file(target_, "older");  // replaced
  std::vector<ModsProgress> reports;
  const Uuid profile_id = Uuid::random_v4();
  // Stands for one file in a larger batch: the overall count starts at 1,000, so the last report
  // must read 1,000 + 150,000 = 151,000 of 500,000.
  const CurseForgeProgress progress{
      .report = [&](const ModsProgress& report) { reports.push_back(report); },
      .profile_id = profile_id,
      .completed_before = 1000,
      .total = 500'000};
  ModrinthFile file = record();
  // A digest in capital letters must still match. The cast to unsigned char is needed because
  // toupper is undefined for negative values.
  for (char& c : *file.hashes.sha1) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(download(file, &progress));
  EXPECT_EQ(read_file_text(target_), body_);
  // Only the finished file is left, with no partial file beside it.
  EXPECT_EQ(folder_names(folder_), std::vector<std::string>{"x.jar"});

  ASSERT_GE(reports.size(), 3u);  // 150,000 bytes come in several pieces of at most 64 KiB
  const ModsProgress& last = reports.back();
  EXPECT_EQ(last, (ModsProgress{profile_id, "x.jar", 150'000, 150'000, 151'000, 500'000}));
  // file_bytes is a running count for this file, so the difference between neighbours is the size
  // of one piece: above zero and at most 64 KiB.
  for (std::size_t i = 1; i < reports.size(); ++i) {
    EXPECT_GT(reports[i].file_bytes, reports[i - 1].file_bytes);
    EXPECT_LE(reports[i].file_bytes - reports[i - 1].file_bytes, 65'536u);
  }
  // Fixes the JSON form of a report, field names and order included; renaming a field breaks
  // whoever reads it.
  EXPECT_EQ(json::write_text(last),
            R"({"profile_id":")" + profile_id.to_string() +
                R"(","filename":"x.jar","file_bytes":150000,"file_total":150000,"completed_bytes":151000,"total_bytes":500000})");
}

TEST_F(CurseForgeDownloadTest, FollowsFourRedirectsBetweenTheFileServersAndNoMore) {
  // Starting at hop1 the chain is hop2, hop3, hop4 and the file: four redirects, the most allowed.
  // hop0 puts one more in front, so the same chain then needs a fifth and is refused.
  server_.on(kMedia, "/hop1", testing::redirect_to(302, "https://edge.forgecdn.net/hop2"));
  server_.on(kEdge, "/hop2", testing::redirect_to(301, "https://mediafilez.forgecdn.net/hop3"));
  // A relative address is resolved against the host that sent it, so /hop4 is looked up on kMedia.
  server_.on(kMedia, "/hop3", testing::redirect_to(307, "/hop4"));
  server_.on(kMedia, "/hop4", testing::redirect_to(302, "https://edge.forgecdn.net/files/1/x.jar"));
  server_.on(kMedia, "/hop0", testing::redirect_to(302, "https://mediafilez.forgecdn.net/hop1"));
  server_.on(kEdge, "/away", testing::redirect_to(302, "https://cdn.modrinth.com/x.jar"));
  ASSERT_TRUE(download(record("https://mediafilez.forgecdn.net/hop1")));
  // Clears the successful download, so the empty-folder checks below speak only for the refused
  // ones.
  fs::remove(target_);

  for (const char* start : {"https://mediafilez.forgecdn.net/hop0", "https://edge.forgecdn.net/away"}) {
    const Status refused = download(record(start));
    ASSERT_FALSE(refused) << start;
    // The refusal is wrapped in outer errors, so the reason is found at the end of the cause
    // chain.
    const Error* innermost = &refused.error();
    while (innermost->cause() != nullptr) innermost = innermost->cause();
    EXPECT_EQ(innermost->message(), "CurseForge yönlendirmesi reddedildi") << refused.error().text();
    EXPECT_TRUE(folder_names(folder_).empty());
  }
  // The address in the redirect is checked before it is contacted, so the foreign host sees no
  // request.
  EXPECT_EQ(count_to("cdn.modrinth.com"), 0u);
}

TEST_F(CurseForgeDownloadTest, RefusesWhatDoesNotMatchTheRecordAndLeavesNothing) {
  // The record says 150,000 bytes; this body has 150,001 and the next one 149,999, the nearest
  // misses on either side.
  server_.on(kEdge, "/files/1/long.jar", Answer{.body = body_ + "x"});
  server_.on(kEdge, "/files/1/short.jar", Answer{.body = body_.substr(1)});
  server_.on(kEdge, "/files/1/empty.jar", Answer{.body = ""});
  server_.on(kEdge, "/files/1/gone.jar", Answer{.status = 410});
  // The right bytes under a length that cannot fit: refused at the headers, before any is read.
  server_.on(kEdge, "/files/1/declared.jar", Answer{.headers = {{"Content-Length", "5000000000"}}, .body = body_});
  const auto at = [&](std::string path) { return record("https://edge.forgecdn.net/files/1/" + path); };
  ModrinthFile empty = at("empty.jar");
  // One byte expected and none received: an empty body counts as an incomplete download.
  empty.size = 1;
  ModrinthFile wrong_digest = record();
  // Well formed as a SHA-1, 40 hex digits, so the mismatch can only show once the whole body has
  // been hashed.
  wrong_digest.hashes.sha1 = std::string(40, 'a');
  ModrinthFile no_digest = record();
  // A correct SHA-512 does not stand in for a missing SHA-1; the record is refused without a
  // request.
  no_digest.hashes = {.sha512 = hex_digest(DigestAlgorithm::Sha512, body_)};
  // Each refusal of the launcher's own names the file and its address before the reason.
  const struct {
    ModrinthFile file;
    std::string_view message;
    // False where the error is the plain HTTP status text, which comes without the file name and
    // address in front.
    bool ours = true;
  } cases[] = {
      {at("long.jar"), "Dosya beklenen boyutu aşıyor."},
      {at("declared.jar"), "Dosya beklenen boyutu aşıyor."},
      {at("short.jar"), "Dosya eksik indirildi."},
      {empty, "Dosya eksik indirildi."},
      {wrong_digest, "Dosya sağlama toplamı doğrulanamadı."},
      {no_digest, "Dosya sağlama toplamı doğrulanamadı."},
      {at("gone.jar"), "Sunucu HTTP 410 Gone yanıtı verdi (https://edge.forgecdn.net/files/1/gone.jar)", false},
      {record("https://cdn.modrinth.com/files/1/x.jar"), "İndirme adresi onaylı CurseForge CDN'inde değil."},
      {record("https://edge.forgecdn.net:8443/files/1/x.jar"), "İndirme adresi onaylı CurseForge CDN'inde değil."},
  };
  for (const auto& c : cases) {
    const std::size_t sent = server_.requests().size();
    const Status result = download(c.file);
    // True for the two unapproved addresses and for the record without a SHA-1. These can be
    // judged from the record alone, so the request count must not move.
    const bool refused_up_front = c.message.starts_with("İndirme") || !c.file.hashes.sha1;
    if (refused_up_front) {
      EXPECT_EQ(server_.requests().size(), sent) << c.file.url;
    }
    ASSERT_FALSE(result) << c.file.url;
    const std::string expected =
        c.ours ? "x.jar indirilemedi (" + c.file.url + "): " + std::string(c.message) : std::string(c.message);
    EXPECT_EQ(result.error().text(), expected) << c.file.url;
    EXPECT_TRUE(folder_names(folder_).empty()) << c.file.url;
  }
  EXPECT_EQ(count_to("cdn.modrinth.com"), 0u);
}

TEST_F(CurseForgeDownloadTest, TheMirrorsBrokenFilesAreRefusedLeavingNothing) {
  store_user_key(testing::kFakeCurseForgeKey);
  // These records come from the fake API, not from the fixture's own body, so the path from file
  // listing to download is tested as a whole.
  const struct {
    std::uint32_t file;
    std::string_view message;
  } cases[] = {{4700901, "Dosya sağlama toplamı doğrulanamadı."},
               {4700902, "Dosya eksik indirildi."},
               {4700903, "CurseForge yönlendirmesi reddedildi"},
               {4700905, "Dosya sağlama toplamı doğrulanamadı."},
               {4700906, "İndirme adresi onaylı CurseForge CDN'inde değil."}};
  for (const auto& c : cases) {
    const auto file = fetch_curseforge_file(keys_, 238090, c.file);
    ASSERT_TRUE(file) << file.error().text();
    // A file without a download address gets an empty one, which the host check refuses like a
    // foreign address.
    ModrinthFile record{.filename = file->file_name, .url = file->download_url.value_or(""), .size = file->file_length};
    for (const Hash& hash : file->hashes) {
      // Of the listed hashes, only those with algo 1 are taken as SHA-1; others are passed over,
      // and with none the download is refused.
      if (hash.algo == 1) record.hashes.sha1 = hash.value;
    }
    const Status result = download(record);
    ASSERT_FALSE(result) << c.file;
    EXPECT_NE(result.error().text().find(c.message), std::string::npos) << result.error().text();
    EXPECT_TRUE(folder_names(folder_).empty()) << c.file;
  }
  EXPECT_EQ(count_to("example.com"), 0u);
}

TEST_F(CurseForgeDownloadTest, ACancelledOrBlockedDownloadLeavesTheFolderAsItWas) {
  // Set before the call, so the download has to notice it without any progress having been made.
  const std::atomic<bool> cancelled{true};
  EXPECT_EQ(download_curseforge_file(record(), target_, cancelled).error().text(), "İşlem iptal edildi.");
  EXPECT_TRUE(folder_names(folder_).empty());

  // The partial file is named by adding .part to the full name, giving x.jar.part. An existing one
  // is neither overwritten nor deleted, since it may not belong to this download. x.part, the name
  // that replacing the extension would give, does not get in the way.
  write_file(folder_ / "x.jar.part", "left by a crash");
  write_file(folder_ / "x.part", "another file's partial download");
  EXPECT_EQ(download(record()).error().text(), "File exists: " + (folder_ / "x.jar.part").string());
  EXPECT_EQ(read_file_text(folder_ / "x.jar.part"), "left by a crash");
  EXPECT_FALSE(fs::exists(target_));
}

}  // namespace
}  // namespace zenvar

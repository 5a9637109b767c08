// What the loaders fetch before any installer runs: the Fabric profile with its cache and
// library digests, and the OptiFine mirror's redirect walk and installer download.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/digest.h"
#include "loaders/fabric_profile.h"
#include "loaders/fabric_services.h"
#include "loaders/optifine_install.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"
#include "synthetic_version.h"

namespace zenvar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Answer;
using testing::Body;
using testing::redirect_to;
using testing::TempDir;

// Both paths repeat the versions that SetUp puts in the profile. The jar's follows the Maven
// layout: net.fabricmc:fabric-loader:0.16.10 turns the dots of its group into slashes, then adds
// the name, the version and name-version.jar.
constexpr std::string_view kProfilePath = "/v2/versions/loader/1.21.4/0.16.10/profile/json";
constexpr std::string_view kLoaderJar = "/net/fabricmc/fabric-loader/0.16.10/fabric-loader-0.16.10.jar";

const json& vanilla() {
  static const json document = json::parse(R"({"id":"1.21.4","arguments":{"game":[],"jvm":[]},"libraries":[]})");
  return document;
}

// Runs fetch_fabric_profile against a fake server that answers for both the profile host and the
// library host. Tests change what is served, or set cancel_, and then call fetch(), which reads
// the members as they are at that moment.
class FabricProfileDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_.version = "1.21.4";
    profile_.loader = Loader::Fabric;
    profile_.loader_version = "0.16.10";
    serve_profile(loader_profile_);
    // Spaces, a line break and capitals on purpose: the digest has to come out trimmed and in
    // lower case, forty 'A' becoming forty 'a'.
    server_.on("maven.fabricmc.net", std::string(kLoaderJar) + ".sha1",
               Answer{.body = "  " + std::string(40, 'A') + "\n"});
  }
  // Called again, it replaces the earlier answer for the profile, which is how a test changes it
  // or puts the good one back.
  void serve_profile(const json& profile) {
    server_.on("meta.fabricmc.net", kProfilePath, Answer{.body = profile.dump()});
  }
  Result<FabricProfile> fetch() { return fetch_fabric_profile(fabric_service(), dir_.path(), profile_, vanilla(), cancel_); }
  fs::path cache() const { return dir_ / "minecraft/fabric/fabric-loader-0.16.10-1.21.4.json"; }
  // Counts over the server's whole life, not since the last fetch, so a test compares running
  // totals.
  std::size_t digest_requests() const {
    return std::ranges::count_if(server_.requests(), [](const auto& r) { return r.path.ends_with(".sha1"); });
  }

  TempDir dir_;
  testing::FakeHttpsServer server_;
  // Declared after server_ because members are destroyed in reverse order: the hooks refer to the
  // server and have to go before it does.
  testing::ScopedHttpTestHooks hooks_{server_};
  Profile profile_;
  std::atomic<bool> cancel_ = false;
  // The same library is listed twice on purpose, to show what becomes of a repeated name.
  json loader_profile_ = json::parse(R"({"id":"fabric-loader-0.16.10-1.21.4","inheritsFrom":"1.21.4",
    "mainClass":"net.fabricmc.loader.impl.launch.knot.KnotClient",
    "libraries":[{"name":"net.fabricmc:fabric-loader:0.16.10","url":"https://maven.fabricmc.net/"},
                 {"name":"net.fabricmc:fabric-loader:0.16.10","url":"https://maven.fabricmc.net/"}]})");
};

TEST_F(FabricProfileDownload, CompletesTheDigestsCachesThemAndFallsBackToTheCacheOffline) {
  auto fetched = fetch();
  ASSERT_TRUE(fetched) << fetched.error().text();
  EXPECT_EQ(fetched->loader_version, "0.16.10");
  EXPECT_EQ(fetched->merged["libraries"][0]["downloads"]["artifact"]["sha1"], std::string(40, 'a'));
  const json cached = json::parse(testing::read_file_text(cache()));
  EXPECT_EQ(cached["libraries"][0]["sha1"], std::string(40, 'a'));
  EXPECT_FALSE(cached["libraries"][1].contains("sha1"));  // only the first entry of a name
  EXPECT_EQ(digest_requests(), 1u);

  // Online again: the cache's digests stand in for the lookup. Offline: the cache stands in for
  // the profile.
  ASSERT_TRUE(fetch());
  // From here the profile address answers with an error, so the fetch below can only succeed from
  // the file that the earlier ones wrote.
  server_.on("meta.fabricmc.net", kProfilePath, Answer{.status = 503});
  ASSERT_TRUE(fetch());
  // Still the one request of the first fetch, after three of them. A second would mean that a
  // cached digest was not used.
  EXPECT_EQ(digest_requests(), 1u);

}

// Without a cached copy, the failure is the fetch's, whole: the cache's absence is said by the
// text itself, and a refused answer keeps its reason.
TEST_F(FabricProfileDownload, WithoutACacheTheFetchsFailureIsTheCause) {
  const std::string address = "https://meta.fabricmc.net" + std::string(kProfilePath);
  // The second answer is one byte over kFabricAnswerCap, the smallest body that has to be refused.
  // It shows that an answer which arrives but cannot be accepted is reported the same way as a
  // server error.
  const std::pair<Answer, std::string> cases[] = {
      {Answer{.status = 503}, "Sunucu HTTP 503 Service Unavailable yanıtı verdi (" + address + ")"},
      {Answer{.body = std::string(kFabricAnswerCap + 1, ' ')},
       "Yanıt okunamadı (" + address + "): Fabric yanıtı çok büyük."},
  };
  for (const auto& [answer, cause] : cases) {
    SCOPED_TRACE(cause);
    server_.on("meta.fabricmc.net", kProfilePath, answer);
    auto offline = fetch();
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.error().text(), "Fabric profili alınamadı ve önbellek yok: " + cause);
    // text() is the message, then ": " and the cause; message() is the first part alone. Checking
    // both proves that the cause is attached as a cause and not pasted into the message.
    EXPECT_EQ(offline.error().message(), "Fabric profili alınamadı ve önbellek yok");
    EXPECT_FALSE(fs::exists(cache()));
  }
}

// Every refusal of a library's digest file names the file and its address.
TEST_F(FabricProfileDownload, RefusesWhatDoesNotFit) {
  struct Case {
    const char* name;
    std::function<void()> serve;
    std::string error;
  };
  const std::string digest_address = "https://maven.fabricmc.net" + std::string(kLoaderJar) + ".sha1";
  // Shared by the rows where the file arrived but its content was refused. The size and 404 rows
  // spell out their own text, since there the address stands elsewhere in the sentence.
  const std::string digest_file = "fabric-loader-0.16.10.jar.sha1 indirilemedi (" + digest_address + "): ";
  // The order matters. Rows two to five each replace the digest answer of the row before, and the
  // cancelled row has to stay last, because nothing sets cancel_ back to false.
  const Case cases[] = {
      {"a profile for another loader version",
       [&] {
         json other = loader_profile_;
         other["id"] = "fabric-loader-0.16.9-1.21.4";
         serve_profile(other);
       },
       "Fabric profil kimliği eşleşmiyor."},
      {"a digest followed by a file name",
       [&] {
         server_.on("maven.fabricmc.net", std::string(kLoaderJar) + ".sha1",
                    Answer{.body = std::string(40, 'a') + "  fabric-loader-0.16.10.jar"});
       },
       digest_file + "Fabric SHA-1 özeti geçersiz."},
      {"a digest file of 513 bytes",
       [&] { server_.on("maven.fabricmc.net", std::string(kLoaderJar) + ".sha1", Answer{.body = std::string(513, 'a')}); },
       "fabric-loader-0.16.10.jar.sha1: sunucu beklenenden büyük bir dosya gönderdi (" + digest_address + ")."},
      {"a digest file that is no text",
       [&] { server_.on("maven.fabricmc.net", std::string(kLoaderJar) + ".sha1", Answer{.body = "\xff\xfe"}); },
       digest_file + "Yanıt geçerli UTF-8 değil."},
      {"a digest file that is not there",
       [&] { server_.on("maven.fabricmc.net", std::string(kLoaderJar) + ".sha1", Answer{.status = 404}); },
       "fabric-loader-0.16.10.jar.sha1 indirilemedi: Sunucu HTTP 404 Not Found yanıtı verdi (" + digest_address + ")"},
      {"a cancelled operation", [&] { cancel_ = true; }, "İşlem iptal edildi."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the first row, which serves a profile with a foreign id. Left in place, that id would
    // be refused in the later rows before their digest is looked at.
    serve_profile(loader_profile_);
    c.serve();
    auto fetched = fetch();
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error().text(), c.error);
    // A refused library must leave no profile behind, or a later offline launch would take the
    // incomplete copy from the cache.
    EXPECT_FALSE(fs::exists(cache()));
  }
}

// install_optifine up to its structure check: the walk and the download.
class OptiFineDownload : public ::testing::Test {
 protected:
  Result<json> install() {
    const json vanilla_json = vanilla();
    // The walk starts at /optifine/1.20.1/HD_U/I6 on the mirror, built from the game version and
    // the two halves of HD_U+I6. The tests have to serve that path first.
    return install_optifine(OptiFineInstall{[](const std::string&) {}, "HD_U+I6", "1.20.1", "HD_U", "I6",
                                            staging_.path(), cancel_, dir_ / "libraries", dir_.path(), vanilla_json,
                                            "/usr/bin/java"});
  }
  // `from` is a path on the mirror, while `location` may be a bare path, which stays on the
  // mirror, or a full address, which may leave it.
  void redirect(std::string_view from, std::string location) {
    server_.on("bmclapi2.bangbang93.com", from, redirect_to(302, std::move(location)));
  }
  // A file that passes the walk and the digest but is no installer.
  std::string file_address(const std::string& bytes, std::string host = "optifine-files.example.net") {
    // The address carries the SHA-1 of exactly the bytes served there, so the download matches its
    // digest and the failure that follows comes from the content.
    const std::string path = "/download/" + hex_digest(DigestAlgorithm::Sha1, bytes) + "/OptiFine.jar";
    server_.on(host, path, Answer{.body = bytes});
    return "https://" + host + path;
  }

  TempDir dir_;
  // Kept apart from dir_ so that a test can demand an empty staging folder whatever else the
  // install writes.
  TempDir staging_;
  testing::FakeHttpsServer server_;
  testing::ScopedHttpTestHooks hooks_{server_};
  std::atomic<bool> cancel_ = false;
};

// "Not a zip archive" is the sign of success here: it is reached only once the walk has ended, the
// file is down and its digest has matched. The other texts name the rule that stopped the walk. An
// http address gets a different error depending on its host, the mirror or another.
TEST_F(OptiFineDownload, TheWalkFollowsTheMirrorUntilAnAddressThatCarriesTheDigest) {
  const std::string start = "/optifine/1.20.1/HD_U/I6";
  const std::string not_a_zip = "not a zip";
  struct Case {
    const char* name;
    std::function<void()> serve;
    std::string error;
  };
  // Routes stay in place from row to row. The second row only changes /hop3 and relies on the
  // first for the way there: start, /hop1, /hop2, /hop3 are the three hops allowed, and /hop4 is
  // one too many. Moving either row breaks that.
  const Case cases[] = {
      {"three hops within the mirror, then the file's host",
       [&] {
         redirect(start, "/hop1");
         // A full address with the default port written out still counts as the mirror, so the
         // host must not be compared as raw text with the port in it.
         redirect("/hop1", "https://bmclapi2.bangbang93.com:443/hop2");
         redirect("/hop2", "/hop3");
         redirect("/hop3", file_address(not_a_zip));
       },
       "OptiFine dosyası geçersiz: Not a zip archive"},
      {"four hops within the mirror",
       [&] { redirect("/hop3", "/hop4"); }, "OptiFine aynası çok fazla yönlendirme yaptı."},
      {"a digest in capitals",
       [&] {
         const std::string digest = hex_digest(DigestAlgorithm::Sha1, not_a_zip);
         std::string upper = digest;
         // Goes through unsigned char because std::toupper is undefined for a negative char value.
         std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
         // The file name differs from the other rows too: the walk looks at the digest segment,
         // and x.jar does as well as OptiFine.jar.
         const std::string path = "/download/" + upper + "/x.jar";
         server_.on("optifine-files.example.net", path, Answer{.body = not_a_zip});
         redirect(start, "https://optifine-files.example.net" + path);
       },
       "OptiFine dosyası geçersiz: Not a zip archive"},
      {"an address without https", [&] { redirect(start, "http://optifine-files.example.net/download/x"); },
       "OptiFine indirme adresi güvenli değil."},
      {"a mirror address over http", [&] { redirect(start, "http://bmclapi2.bangbang93.com/x"); },
       "OptiFine adresi ana aynada değil."},
      {"a Location with a byte outside ASCII", [&] { redirect(start, "/d\xc3\xbc"); }, "OptiFine yönlendirme adresi eksik"},
      {"a digest under another first segment",
       [&] { redirect(start, "https://optifine-files.example.net/files/download/" + std::string(40, 'a')); },
       "OptiFine indirme adresinde özet yok."},
      {"a digest of 39 digits",
       [&] { redirect(start, "https://optifine-files.example.net/download/" + std::string(39, 'a')); },
       "OptiFine indirme adresinde özet yok."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.serve();
    auto installed = install();
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().text(), c.error);
  }
}

TEST_F(OptiFineDownload, TheInstallerIsCappedAt64MiBAndStopsOnCancel) {
  // 67,108,864 bytes is the largest installer taken, and 67,108,865 the smallest refused. Testing
  // both sides of the limit catches a comparison that is off by one.
  const std::uint64_t cap = 64ULL * 1024 * 1024;
  const Body exact = Body::pattern(cap);
  const Body over = Body::pattern(cap + 1);
  const std::string start = "/optifine/1.20.1/HD_U/I6";
  // The digest in the path depends on the size, so the two bodies lie at different addresses. The
  // redirect from the start is replaced each time and leads to the latest one.
  const auto serve = [&](const Body& body) {
    const std::string path = "/download/" + testing::pattern_digest("sha1", body.size()) + "/OptiFine.jar";
    server_.on("optifine-files.example.net", path, Answer{.body = body});
    redirect(start, "https://optifine-files.example.net" + path);
  };
  serve(exact);
  // A digest or size failure would read differently, so this message shows that all 64 MiB came
  // through and were hashed.
  EXPECT_EQ(install().error().message(), "OptiFine dosyası geçersiz");  // read whole and checked
  // Clears what the complete download may have left, so that the emptiness checks below speak only
  // of the two that fail.
  fs::remove(staging_ / "OptiFine.jar");
  // Neither a file too large nor a cancelled download leaves a piece of itself.
  serve(over);
  EXPECT_EQ(install().error().text(), "OptiFine.jar: sunucu beklenenden büyük bir dosya gönderdi "
                                      "(https://optifine-files.example.net/download/" +
                                          testing::pattern_digest("sha1", over.size()) + "/OptiFine.jar).");
  EXPECT_TRUE(fs::is_empty(staging_.path()));
  // The oversized body is still being served, so getting the cancel text instead of the size text
  // shows that the cancel comes first.
  cancel_ = true;
  EXPECT_EQ(install().error().text(), "İşlem iptal edildi.");
  EXPECT_TRUE(fs::is_empty(staging_.path()));
}

// A download that does not get through says which file it was, as every other download does.
TEST_F(OptiFineDownload, AFailedDownloadNamesTheFile) {
  // Forty 'a' only has to look like a digest for the walk to accept it. Neither answer below
  // delivers a whole file that could be compared with it.
  const std::string path = "/download/" + std::string(40, 'a') + "/OptiFine.jar";
  const std::string address = "https://optifine-files.example.net" + path;
  redirect("/optifine/1.20.1/HD_U/I6", address);
  // Shortens the wait before a silent connection is given up to 300 ms. The second answer holds
  // its body back for ten minutes, so this test depends on the shorter bound to end quickly.
  const testing::ScopedTransferStall short_stall(
      StallBound{.window = std::chrono::milliseconds(300), .notice_after = std::chrono::milliseconds(100)});
  const std::pair<Answer, std::string> cases[] = {
      {Answer{.status = 404}, "Sunucu HTTP 404 Not Found yanıtı verdi (" + address + ")"},
      {Answer{.body = Body::pattern(1024), .body_delay = std::chrono::minutes(10)},
       "Bağlantı durdu; sunucudan yeterli veri gelmiyor (" + address + ")"},
  };
  for (const auto& [answer, cause] : cases) {
    SCOPED_TRACE(cause);
    server_.on("optifine-files.example.net", path, answer);
    EXPECT_EQ(install().error().text(), "OptiFine.jar indirilemedi: " + cause);
    EXPECT_TRUE(fs::is_empty(staging_.path()));
  }
}

}  // namespace
}  // namespace zenvar

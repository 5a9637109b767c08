/*
 * Exercises fetching, caching and reading the Minecraft version list against a loopback HTTPS
 * server and a temporary data folder. A typical test seeds the manifest file and its stored HTTP
 * validators, sets the server's answer, calls an entry point and compares request headers, exact
 * error texts and the files on disk. The later tests cover the background refresh, which emits the
 * catalog as an event and lets one run hold the turn at a time. Calls within a test often build on
 * the cache left by the one before, so their order matters.
 */
#include "game/version_catalog.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <system_error>
#include <thread>

#include "support/fake_https_server.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::FakeHttpsServer;
using testing::read_file_text;
using testing::RecordedRequest;
using testing::ScopedEnv;
using testing::ScopedHttpTestHooks;
using testing::TempDir;
using testing::write_file;

constexpr const char* kHost = "piston-meta.mojang.com";
constexpr const char* kPath = "/mc/game/version_manifest_v2.json";

// Laid out as Mojang writes it (not as the launcher would), so a re-serialised copy shows.
constexpr const char* kManifest = R"({
  "latest": {"release": "1.20.4", "snapshot": "24w14a"},
  "versions": [
    {"id": "24w14a", "type": "snapshot", "url": "https://piston-meta.mojang.com/v1/packages/c1/24w14a.json",
     "time": "2024-04-03T12:00:00+00:00", "releaseTime": "2024-04-03T11:00:00+00:00",
     "sha1": "c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1c1", "complianceLevel": 1},
    {"id": "1.20.4", "type": "release", "url": "https://piston-meta.mojang.com/v1/packages/a1/1.20.4.json",
     "time": "2024-01-01T00:00:00+00:00", "releaseTime": "2023-12-07T12:56:20+00:00",
     "sha1": "a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1", "complianceLevel": 1},
    {"id": "1.14", "type": "old_alpha", "url": "https://piston-meta.mojang.com/v1/packages/d1/1.14.json",
     "sha1": "d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1"},
    {"id": "26.1", "type": "release", "url": "https://piston-meta.mojang.com/v1/packages/b1/26.1.json",
     "sha1": "b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1"},
    {"id": "1.12.2", "type": "release", "url": "https://piston-meta.mojang.com/v1/packages/e1/1.12.2.json",
     "releaseTime": "2017-09-18T08:39:46+00:00", "sha1": "e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1e1"},
    {"id": "b1.7.3", "type": "old_beta", "url": "https://piston-meta.mojang.com/v1/packages/f1/b1.7.3.json",
     "releaseTime": "2011-07-07T22:00:00+00:00", "sha1": "f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1"}
  ]
}
)";

// A second, smaller manifest, to tell a replaced cache from the old one.
constexpr const char* kOtherManifest =
    R"({"versions":[{"id":"1.21","type":"release","url":"https://piston-meta.mojang.com/v1/packages/21/1.21.json",)"
    R"("sha1":"2121212121212121212121212121212121212121","releaseTime":"2024-06-13T08:24:03+00:00"}]})";

// The catalog text expected for kOtherManifest. It is compared byte for byte, so the field order
// counts: `type` comes after `sha1` here but before `url` in the manifest.
constexpr const char* kOtherCatalog =
    R"([{"id":"1.21","url":"https://piston-meta.mojang.com/v1/packages/21/1.21.json",)"
    R"("sha1":"2121212121212121212121212121212121212121","type":"release",)"
    R"("releaseTime":"2024-06-13T08:24:03+00:00","installed":false}])";

constexpr const char* kUserAgentWithContact = "ZenvarLauncher/1.0.0 (github.com/ZenvarLauncher/ZenvarLauncher)";
// kHost and kPath joined into one address. The error texts quote it, so the three constants have
// to change together.
constexpr const char* kAddress = "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json";

// Keeps the order of the list, so a comparison checks the sorting as well as the selection.
std::vector<std::string> ids(const std::vector<ManifestVersion>& versions) {
  std::vector<std::string> result;
  for (const auto& version : versions) result.push_back(version.id);
  return result;
}

// Collects events under a lock, because an emitter may be called from a refresh thread while the
// test reads. events() returns a copy, so the caller holds nothing that a later emit could move.
class RecordingEmitter final : public EventEmitter {
 public:
  void emit(std::string_view event, std::string payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(event, std::move(payload));
  }
  std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
};

// The data folder is only named here, not created, which lets tests check whether a call made it.
// `hooks_` takes `server_` and is therefore declared after it, so it is also destroyed first.
class VersionCatalogTest : public ::testing::Test {
 protected:
  std::filesystem::path data() const { return dir_.path() / "data"; }
  std::filesystem::path manifest_file() const { return data() / "version-manifest.json"; }
  std::filesystem::path validators_file() const { return data() / "version-manifest-http.json"; }
  void serve(Answer answer) { server_.on(kHost, kPath, std::move(answer)); }
  void cache(const std::string& manifest, const std::string& validators) {
    write_file(manifest_file(), manifest);
    write_file(validators_file(), validators);
  }
  // Needs at least one request to have arrived, since back() on an empty list is undefined.
  RecordedRequest last_request() const { return server_.requests().back(); }

  TempDir dir_;
  FakeHttpsServer server_;
  ScopedHttpTestHooks hooks_{server_};
};

TEST_F(VersionCatalogTest, ANotModifiedAnswerToTheStoredValidatorsChangesNothing) {
  const std::string validators = R"({"etag":"\"v1\"","modified":"Tue, 02 Apr 2024 10:00:00 GMT"})";
  cache(kManifest, validators);
  // The answer carries a different ETag from the stored one, so the unchanged validators file
  // below also shows that headers of a 304 are not taken over.
  serve(Answer{.status = 304, .headers = {{"ETag", "\"v2\""}}});

  ASSERT_TRUE(fetch_version_manifest(data()));
  const RecordedRequest request = last_request();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.header("if-none-match"), "\"v1\"");
  EXPECT_EQ(request.header("if-modified-since"), "Tue, 02 Apr 2024 10:00:00 GMT");
  EXPECT_EQ(request.header("user-agent"), kUserAgentWithContact);
  EXPECT_EQ(read_file_text(manifest_file()), kManifest);
  EXPECT_EQ(read_file_text(validators_file()), validators);
}

TEST_F(VersionCatalogTest, AFreshAnswerIsStoredAsReceivedWithItsValidators) {
  // Validators without the manifest they describe are not sent.
  write_file(validators_file(), R"({"etag":"\"v1\"","modified":"Tue, 02 Apr 2024 10:00:00 GMT"})");
  serve(Answer{.headers = {{"ETag", "\"v2\""}, {"Last-Modified", "Wed, 03 Apr 2024 10:00:00 GMT"}}, .body = kManifest});

  ASSERT_TRUE(fetch_version_manifest(data()));
  EXPECT_FALSE(last_request().header("if-none-match"));
  EXPECT_FALSE(last_request().header("if-modified-since"));
  EXPECT_EQ(read_file_text(manifest_file()), kManifest);
  EXPECT_EQ(read_file_text(validators_file()), R"({"etag":"\"v2\"","modified":"Wed, 03 Apr 2024 10:00:00 GMT"})");
  // The two entries are the manifest and its validators.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data()), {}), 2);  // no temporary file left
}

TEST_F(VersionCatalogTest, MissingOrUnplainValidatorsAreStoredAsNullAndNotSent) {
  serve(Answer{.body = kManifest});
  ASSERT_TRUE(fetch_version_manifest(data()));
  EXPECT_EQ(read_file_text(validators_file()), R"({"etag":null,"modified":null})");

  // The tab in the ETag is accepted and stored, while the bytes outside ASCII in the date turn
  // that value into null.
  serve(Answer{.headers = {{"ETag", "\"a\tb\""}, {"Last-Modified", "Mitt\xc3\xa9, 03 Apr 2024"}},
               .body = kOtherManifest});
  ASSERT_TRUE(fetch_version_manifest(data()));
  // This request was made with the validators of the first answer, both null, so neither header
  // could be sent.
  EXPECT_FALSE(last_request().header("if-none-match"));
  EXPECT_FALSE(last_request().header("if-modified-since"));
  // In this raw literal `\t` is the JSON escape for the tab, not the character itself.
  EXPECT_EQ(read_file_text(validators_file()), R"({"etag":"\"a\tb\"","modified":null})");
  EXPECT_EQ(read_file_text(manifest_file()), kOtherManifest);
}

// "Not modified" keeps the cached list only as the answer to a request that named it by a stored
// validator; to a request without one it is an answer without a list, and the cache stays as it is.
TEST_F(VersionCatalogTest, EachStoredValidatorIsUsedOnlyWhenItIsAString) {
  // An empty optional means that the header must be missing from the request, not that it is sent
  // empty.
  struct Case {
    const char* validators;
    std::optional<std::string> if_none_match;
    std::optional<std::string> if_modified_since;
  };
  const Case cases[] = {
      {R"({"etag":5,"modified":"Mon, 01 Apr 2024 00:00:00 GMT"})", std::nullopt, "Mon, 01 Apr 2024 00:00:00 GMT"},
      {R"({"etag":"\"x\"","modified":null})", "\"x\"", std::nullopt},
      {R"({"etag":"\"x\""})", "\"x\"", std::nullopt},
      {R"({"etag":null,"modified":null})", std::nullopt, std::nullopt},
      {R"(["\"x\"","Mon"])", std::nullopt, std::nullopt},
      {"not json", std::nullopt, std::nullopt},
  };
  // One bare 304 serves every case; whether it counts as success depends on what the request
  // carried.
  serve(Answer{.status = 304});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.validators);
    cache(kManifest, test.validators);
    const Status fetched = fetch_version_manifest(data());
    EXPECT_EQ(last_request().header("if-none-match"), test.if_none_match);
    EXPECT_EQ(last_request().header("if-modified-since"), test.if_modified_since);
    if (test.if_none_match || test.if_modified_since) {
      EXPECT_TRUE(fetched) << fetched.error().text();
    } else {
      ASSERT_FALSE(fetched);
      EXPECT_EQ(fetched.error().text(),
                std::string("Yanıt okunamadı (") + kAddress + "): JSON metni yarıda kesilmiş (satır 1, sütun 0)");
    }
    EXPECT_EQ(read_file_text(manifest_file()), kManifest);
    EXPECT_EQ(read_file_text(validators_file()), test.validators);
  }
}

TEST_F(VersionCatalogTest, TheBodyLimitIsExact) {
  std::string exact = kOtherManifest;
  // Trailing spaces are valid JSON whitespace, so the padded text is still the same list and its
  // length is exactly the limit.
  exact.resize(kMaxManifestBytes, ' ');
  serve(Answer{.body = exact});
  ASSERT_TRUE(fetch_version_manifest(data()));
  EXPECT_EQ(read_file_text(manifest_file()), exact);

  // A readable list followed by a full limit's worth of spaces: it is refused for its size alone,
  // and its ETag must not be stored either.
  serve(Answer{.headers = {{"ETag", "\"big\""}}, .body = std::string(kManifest) + std::string(kMaxManifestBytes, ' ')});
  EXPECT_EQ(fetch_version_manifest(data()).error().text(),
            std::string("Yanıt okunamadı (") + kAddress + "): Sürüm manifesti çok büyük.");
  EXPECT_EQ(read_file_text(manifest_file()), exact);
  EXPECT_EQ(read_file_text(validators_file()), R"({"etag":null,"modified":null})");

  // One byte more than the body accepted above, which pins the limit as inclusive.
  exact.push_back(' ');
  serve(Answer{.body = exact});
  EXPECT_EQ(fetch_version_manifest(data()).error().text(),
            std::string("Yanıt okunamadı (") + kAddress + "): Sürüm manifesti çok büyük.");
}

TEST_F(VersionCatalogTest, ARedirectIsTakenAsTheAnswerAndNotFollowed) {
  cache(kManifest, R"({"etag":null,"modified":null})");
  Answer moved = testing::redirect_to(302, "https://piston-meta.mojang.com/elsewhere.json");
  moved.body = "<html>Found</html>";
  serve(moved);
  // The target offers a valid list. Had the redirect been followed, the fetch would succeed, a
  // second request would be counted and the cache would be replaced.
  server_.on(kHost, "/elsewhere.json", Answer{.body = kOtherManifest});

  EXPECT_FALSE(fetch_version_manifest(data()));
  EXPECT_EQ(server_.requests().size(), 1U);
  EXPECT_EQ(read_file_text(manifest_file()), kManifest);
}

// An answer that is no list names the address it came from, with the reason after it.
TEST_F(VersionCatalogTest, RefusedAnswersWriteNothing) {
  const std::string without_sha1 = R"({"versions":[{"id":"1.20.4","type":"release","url":"https://x/1.json"}]})";
  const std::string bad_answer = std::string("Yanıt okunamadı (") + kAddress + "): ";
  struct Case {
    Answer answer;
    std::string error;
  };
  // Columns count the characters read: `{"versions":[` has 13, so the text breaks off at column
  // 13. A missing `versions` is reported as null. An explicit null for `releaseTime` is refused,
  // although leaving the field out is allowed, as in kManifest. The 404 carries a valid list,
  // which shows that the status decides before the body is looked at.
  const Case cases[] = {
      {Answer{.body = without_sha1}, bad_answer + "missing field `sha1`"},
      {Answer{.body = R"({"latest":{}})"}, bad_answer + "invalid type: null, expected a sequence"},
      {Answer{.body = R"({"versions":[{"id":"1","type":"release","url":"u","sha1":"s","releaseTime":null}]})"},
       bad_answer + "invalid type: null, expected a string"},
      {Answer{.body = "<html>"}, bad_answer + "JSON söz dizimi hatası (satır 1, sütun 1)"},
      {Answer{.body = R"({"versions":[)"}, bad_answer + "JSON metni yarıda kesilmiş (satır 1, sütun 13)"},
      {Answer{.status = 404, .body = kManifest}, std::string("Sunucu HTTP 404 Not Found yanıtı verdi (") + kAddress + ")"},
      // Not modified, but there is nothing to keep.
      {Answer{.status = 304}, bad_answer + "JSON metni yarıda kesilmiş (satır 1, sütun 0)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.error);
    serve(test.answer);
    auto fetched = fetch_version_manifest(data());
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error().text(), test.error);
    // A refused answer does not even create the data folder, so each case starts from the same
    // empty state.
    EXPECT_FALSE(std::filesystem::exists(data()));
  }
}

// A cached list that does not read is no base for "not modified": the request goes without
// validators and the answer replaces it, so a mirror that keeps answering 304 to the stored
// ETag cannot keep the broken file (and the player locked out) for ever.
TEST_F(VersionCatalogTest, ACacheThatIsNoValidListIsFetchedWholeAndReplaced) {
  const std::string validators = R"({"etag":"\"v1\"","modified":"Tue, 02 Apr 2024 10:00:00 GMT"})";
  // Answers 304 whenever the stored ETag is sent, so a reader that sent it along with a broken
  // cache would get no list at all.
  server_.on(kHost, kPath, [](const RecordedRequest& request) {
    if (request.header("if-none-match") == "\"v1\"") return Answer{.status = 304, .headers = {{"ETag", "\"v1\""}}};
    return Answer{.headers = {{"ETag", "\"v1\""}}, .body = kOtherManifest};
  });
  const std::string cut_off = std::string(kManifest).substr(0, std::string(kManifest).size() / 2);
  const struct {
    const char* what;
    std::string cache;
  } cases[] = {
      {"empty", ""},
      {"cut off", cut_off},
      {"no list", R"({"versions":{}})"},
      {"an entry without its digest", R"({"versions":[{"id":"1.20.4","type":"release","url":"https://x/1.json"}]})"},
  };
  // The three entry points that may reach the network; each has to recover from the broken cache
  // by itself.
  const std::function<bool()> readers[] = {
      [&] { return load_version_manifest(data()).has_value(); },
      [&] { return read_version_catalog(data()).has_value(); },
      [&] { return fetch_version_manifest(data()).has_value(); },
  };
  for (const auto& c : cases) {
    for (std::size_t reader = 0; reader < std::size(readers); ++reader) {
      SCOPED_TRACE(std::string(c.what) + ", reader " + std::to_string(reader));
      // Seeded again for every reader, because the previous one has already replaced the broken
      // file.
      cache(c.cache, validators);
      EXPECT_TRUE(readers[reader]());
      EXPECT_FALSE(last_request().header("if-none-match"));
      EXPECT_FALSE(last_request().header("if-modified-since"));
      EXPECT_EQ(read_file_text(manifest_file()), kOtherManifest);
    }
  }
  // A valid cache is still revalidated, and kept on "not modified".
  ASSERT_TRUE(fetch_version_manifest(data()));
  EXPECT_EQ(last_request().header("if-none-match"), "\"v1\"");
}

// After a leading 1 the second number must be at least 13, while 26 is accepted with or without
// one and 25.4 is not. Numbers fit in 32 unsigned bits: 4294967295 passes and 4294967296 overflows
// and is refused. A single plus sign before a number is accepted, a minus, a second plus or a
// space is not.
TEST(SupportedReleaseRule, AcceptsReleasesFrom113On) {
  for (const char* id : {"1.13", "1.13.2", "1.20.4", "1.+13", "1.4294967295", "26", "26.1", "+26.1", "4294967295.0"}) {
    EXPECT_TRUE(is_supported_release(id)) << id;
  }
  for (const char* id : {"1.12.2", "1.8.9", "1.", "1", "1.x", "1.13x", "1.-13", "1.++13", "1.+", "1. 13",
                         "1.4294967296", "25.4", "b1.7.3", "a1.0.4", "24w14a", "", ".26", "4294967296.1",
                         "rd-132211"}) {
    EXPECT_FALSE(is_supported_release(id)) << id;
  }
}

TEST_F(VersionCatalogTest, FindManifestVersionListsTheSupportedReleasesOfTheCacheOnly) {
  auto none = find_manifest_version(data());
  // A missing cache is a success without a list, distinct from the errors further down for a cache
  // that cannot be parsed.
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());

  write_file(manifest_file(), kManifest);
  auto found = find_manifest_version(data());
  ASSERT_TRUE(found && found->has_value());
  // Of the six entries two remain, in manifest order. 1.14 has a high enough number but is typed
  // `old_alpha`, 1.12.2 is a release below 1.13, and the snapshot and the beta fail on both
  // counts.
  EXPECT_EQ(ids(**found), (std::vector<std::string>{"1.20.4", "26.1"}));
  EXPECT_EQ((**found)[0], (ManifestVersion{.id = "1.20.4",
                                          .url = "https://piston-meta.mojang.com/v1/packages/a1/1.20.4.json",
                                          .sha1 = "a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1",
                                          .type = "release"}));

  // A cache that is no valid list names its file.
  const std::string corrupt = "Önbellekteki sürüm listesi (" + manifest_file().string() + ") bozuk: ";
  write_file(manifest_file(), R"({"versions":[{"id":"1.20.4"}]})");
  EXPECT_EQ(find_manifest_version(data()).error().text(), corrupt + "missing field `url`");
  write_file(manifest_file(), "{");
  EXPECT_EQ(find_manifest_version(data()).error().text(), corrupt + "JSON metni yarıda kesilmiş (satır 1, sütun 1)");
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(VersionCatalogTest, ReadVersionCatalogServesTheCacheWithoutTheNetwork) {
  write_file(manifest_file(), kManifest);
  auto catalog = read_version_catalog(data());
  ASSERT_TRUE(catalog) << catalog.error().text();
  // The catalog keeps all six entries, including the snapshot and the old versions that
  // find_manifest_version leaves out.
  ASSERT_EQ(catalog->size(), 6U);
  EXPECT_EQ((*catalog)[0].id, "24w14a");
  EXPECT_EQ((*catalog)[5].id, "b1.7.3");
  // The fourth entry, 26.1, has no `releaseTime` in the manifest, and the catalog writes that as
  // an empty string rather than null.
  EXPECT_EQ(serialize_catalog_versions({(*catalog)[3]}),
            R"([{"id":"26.1","url":"https://piston-meta.mojang.com/v1/packages/b1/26.1.json",)"
            R"("sha1":"b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1","type":"release",)"
            R"("releaseTime":"","installed":false}])");
  EXPECT_TRUE(server_.requests().empty());

}

TEST_F(VersionCatalogTest, ReadVersionCatalogFetchesWhenThereIsNoReadableCache) {
  // Nothing is cached yet, so the fetch's own error comes back without any text about a cache.
  serve(Answer{.status = 503});
  EXPECT_EQ(read_version_catalog(data()).error().text(),
            std::string("Sunucu HTTP 503 Service Unavailable yanıtı verdi (") + kAddress + ")");

  serve(Answer{.body = kOtherManifest});
  auto catalog = read_version_catalog(data());
  ASSERT_TRUE(catalog) << catalog.error().text();
  EXPECT_EQ(serialize_catalog_versions(*catalog), kOtherCatalog);
}

// When no valid cache can stand in and the list cannot be had either, the text names the cached
// file (with the system's reason when it could not be read) and, through the fetch's error, the
// address; a cache file that is simply not there keeps its short text.
TEST_F(VersionCatalogTest, WithoutAValidCacheTheFailureNamesTheFileAndTheAddress) {
  std::filesystem::create_directories(data());
  const std::string file = manifest_file().string();
  const std::string unreachable = std::string("Sunucu HTTP 503 Service Unavailable yanıtı verdi (") + kAddress + ")";
  const std::string bad_answer =
      std::string("Yanıt okunamadı (") + kAddress + "): JSON söz dizimi hatası (satır 1, sütun 1)";
  // A regular file that cannot be read, even by a privileged user.
  const auto unreadable = [&] { std::filesystem::create_symlink("/proc/self/mem", manifest_file()); };
  const auto corrupt = [&] { write_file(manifest_file(), R"({"versions":[)"); };
  const auto absent = [] {};
  struct Case {
    const char* what;
    std::function<void()> make_cache;
    Answer answer;
    std::string load_error;
    std::string catalog_error;
  };
  const std::string not_read =
      "Önbellekteki sürüm listesi okunamadı (Giriş/çıkış hatası: " + file + ") ve yenisi indirilemedi: ";
  const std::string broken = "Önbellekteki sürüm listesi (" + file + ") bozuk ve yenisi indirilemedi: ";
  // load_version_manifest and read_version_catalog give the same text for an unreadable or corrupt
  // cache. They differ when the file is absent: the first adds that there is no cache, the second
  // passes on the fetch's error alone.
  const Case cases[] = {
      {"unreadable, server down", unreadable, Answer{.status = 503}, not_read + unreachable, not_read + unreachable},
      {"unreadable, a bad answer", unreadable, Answer{.body = "<html>"}, not_read + bad_answer, not_read + bad_answer},
      {"corrupt, server down", corrupt, Answer{.status = 503}, broken + unreachable, broken + unreachable},
      {"corrupt, a bad answer", corrupt, Answer{.body = "<html>"}, broken + bad_answer, broken + bad_answer},
      {"absent, server down", absent, Answer{.status = 503}, "Sürüm listesi indirilemedi, önbellek yok: " + unreachable,
       unreachable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the link itself, not its target. Without this the next create_symlink would fail on
    // the existing name, and write_file would write through the link.
    std::filesystem::remove(manifest_file());
    c.make_cache();
    // A usable ETag lies beside the unusable list; the check below makes sure it is not sent.
    write_file(validators_file(), R"({"etag":"\"v1\"","modified":null})");
    serve(c.answer);
    EXPECT_EQ(load_version_manifest(data()).error().text(), c.load_error);
    EXPECT_FALSE(last_request().header("if-none-match"));
    EXPECT_EQ(read_version_catalog(data()).error().text(), c.catalog_error);
  }

  // Once the list can be had, it takes the broken file's place.
  for (const auto& make_cache : {std::function<void()>(unreadable), std::function<void()>(corrupt)}) {
    std::filesystem::remove(manifest_file());
    make_cache();
    serve(Answer{.body = kOtherManifest});
    auto loaded = load_version_manifest(data());
    ASSERT_TRUE(loaded) << loaded.error().text();
    EXPECT_EQ(ids(*loaded), std::vector<std::string>{"1.21"});
    // In the first round the path was a link, so the new list must have replaced the link instead
    // of being written through it.
    EXPECT_EQ(read_file_text(manifest_file()), kOtherManifest);
  }
}

TEST_F(VersionCatalogTest, LoadVersionManifestPrefersTheNetworkAndFallsBackToTheCache) {
  const auto nested = data() / "a" / "b";
  serve(Answer{.status = 404});
  EXPECT_EQ(load_version_manifest(nested).error().text(),
            "Sürüm listesi indirilemedi, önbellek yok: Sunucu HTTP 404 Not Found yanıtı verdi "
            "(https://piston-meta.mojang.com/mc/game/version_manifest_v2.json)");
  // The folder exists even though the download failed, unlike after a failed
  // fetch_version_manifest, which leaves no folder behind.
  EXPECT_TRUE(std::filesystem::is_directory(nested));

  serve(Answer{.body = kOtherManifest});
  auto fresh = load_version_manifest(data());
  ASSERT_TRUE(fresh) << fresh.error().text();
  EXPECT_EQ(ids(*fresh), std::vector<std::string>{"1.21"});

  // Puts a different list in the cache than the one just downloaded, so the result shows which
  // source was used when the server fails.
  write_file(manifest_file(), kManifest);
  serve(Answer{.status = 500});
  auto cached = load_version_manifest(data());
  ASSERT_TRUE(cached) << cached.error().text();
  EXPECT_EQ(ids(*cached), (std::vector<std::string>{"1.20.4", "26.1"}));
}

// The refresh takes no folder argument, so the environment variable points it to the temporary
// one. The base fixture is built first, which is why data() can already be used in this
// initialiser.
class CatalogRefreshTest : public VersionCatalogTest {
 protected:
  ScopedEnv data_dir_{"ZENVARLAUNCHER_DATA_DIR", data().string()};
  RecordingEmitter emitter_;
};

TEST_F(CatalogRefreshTest, EmitsTheCatalogWithAWarningWhenTheRequestFailed) {
  serve(Answer{.body = kOtherManifest});
  // Called directly, so the refresh runs on the test's thread and is over when the call returns.
  // The first run fills the cache that the second falls back on.
  refresh_catalog_thread(emitter_);
  serve(Answer{.status = 503});
  refresh_catalog_thread(emitter_);

  const auto events = emitter_.events();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].first, "zenvarlauncher://catalog");
  EXPECT_EQ(events[0].second, std::string(R"({"versions":)") + kOtherCatalog + R"(,"warning":null})");
  EXPECT_EQ(events[1].first, "zenvarlauncher://catalog");
  EXPECT_EQ(events[1].second, std::string(R"({"versions":)") + kOtherCatalog +
                                  R"(,"warning":"Sürüm listesi yenilenemedi; kayıtlı önbellek gösteriliyor."})");
}

TEST_F(CatalogRefreshTest, EmitsNothingWithoutCacheOrNetwork) {
  // Starting a real server and then destroying it yields a port that was just in use and has no
  // listener left, so connecting fails at once instead of timing out.
  auto gone = std::make_unique<FakeHttpsServer>();
  ScopedHttpTestHooks unreachable(*gone);
  gone.reset();  // its port now refuses connections

  refresh_catalog_thread(emitter_);
  // With no list to show, the warning is not sent on its own either.
  EXPECT_TRUE(emitter_.events().empty());
  EXPECT_FALSE(std::filesystem::exists(manifest_file()));
}

TEST_F(CatalogRefreshTest, AWarningAlsoComesWithAListFetchedOnTheSecondTry) {
  // The first request gets 502. As nothing is cached, reading the catalog makes a second request,
  // which brings the list. The warning stays because it reflects the failed first try, not where
  // the list came from.
  int calls = 0;
  server_.on(kHost, kPath, [&calls](const RecordedRequest&) {
    return ++calls == 1 ? Answer{.status = 502} : Answer{.body = kOtherManifest};
  });
  refresh_catalog_thread(emitter_);
  ASSERT_EQ(emitter_.events().size(), 1U);
  EXPECT_TRUE(emitter_.events()[0].second.ends_with(
      R"("warning":"Sürüm listesi yenilenemedi; kayıtlı önbellek gösteriliyor."})"));
  EXPECT_EQ(calls, 2);
}

TEST_F(CatalogRefreshTest, OnlyOneRefreshRunsAtATime) {
  auto emitter = std::make_shared<RecordingEmitter>();
  std::vector<std::move_only_function<void()>> started;
  // Stores the work instead of running it, so the test decides when a refresh runs, ends or is
  // dropped.
  const ThreadStarter keep = [&started](std::move_only_function<void()> work) {
    started.push_back(std::move(work));
  };
  serve(Answer{.body = kOtherManifest});

  EXPECT_TRUE(start_catalog_refresh(emitter, keep));
  // The first refresh has not run yet, but it holds the turn from the moment it was accepted.
  EXPECT_FALSE(start_catalog_refresh(emitter, keep));
  ASSERT_EQ(started.size(), 1U);
  // Running the work releases the turn even though the finished function object still sits in the
  // vector.
  started[0]();
  EXPECT_EQ(emitter->events().size(), 1U);

  // Once the refresh is over another may start; one dropped before it ran releases its turn too.
  EXPECT_TRUE(start_catalog_refresh(emitter, keep));
  // Destroys the waiting work without calling it, which has to free the turn just as a completed
  // run does.
  started.clear();
  EXPECT_TRUE(start_catalog_refresh(emitter, keep));
  started.clear();

  // Neither does a thread that could not be made block later refreshes.
  const ThreadStarter failing = [](std::move_only_function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  EXPECT_FALSE(start_catalog_refresh(emitter, failing));
  EXPECT_TRUE(start_catalog_refresh(emitter, keep));
  started.clear();
  // Still the one event from the work that was run; dropped and failed starts emit nothing.
  EXPECT_EQ(emitter->events().size(), 1U);
}

// Tells when the refresh thread emitted and when it let go of the emitter, which it does only
// after it has cleared its running mark.
class SignallingEmitter final : public EventEmitter {
 public:
  explicit SignallingEmitter(std::promise<std::string> emitted, std::promise<void> released)
      : emitted_(std::move(emitted)), released_(std::move(released)) {}
  // Runs when the last shared pointer to the emitter goes, which signals that the thread has let
  // go of it.
  ~SignallingEmitter() override { released_.set_value(); }
  // Good for a single event: setting the promise a second time would throw std::future_error.
  void emit(std::string_view, std::string payload) override { emitted_.set_value(std::move(payload)); }

 private:
  std::promise<std::string> emitted_;
  std::promise<void> released_;
};

TEST_F(CatalogRefreshTest, TheDetachedThreadOwnsTheEmitterUntilItEnds) {
  cache(kOtherManifest, R"({"etag":"\"v1\"","modified":null})");
  // "Not modified" in reply to the stored ETag counts as a successful refresh, so the expected
  // payload has the cached list and a null warning.
  serve(Answer{.status = 304});
  std::promise<std::string> emitted;
  std::promise<void> released;
  // Both futures are taken before the promises are moved into the emitter, since a moved-from
  // promise has no state to give one.
  auto payload = emitted.get_future();
  auto gone = released.get_future();

  // No starter is passed, so this goes through the default one and a real thread. The test keeps
  // no pointer to the emitter, which leaves the thread as its owner.
  ASSERT_TRUE(start_catalog_refresh(std::make_shared<SignallingEmitter>(std::move(emitted), std::move(released))));
  // The time limit turns a refresh that hangs into a failed test instead of a blocked run.
  ASSERT_EQ(payload.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(payload.get(), std::string(R"({"versions":)") + kOtherCatalog + R"(,"warning":null})");
  // The thread is detached and cannot be joined, so this wait also keeps the server, the folder
  // and the environment variable in place until it has finished with them.
  ASSERT_EQ(gone.wait_for(std::chrono::seconds(30)), std::future_status::ready);

  // The mark is already clear: a new refresh may start.
  std::vector<std::move_only_function<void()>> started;
  const ThreadStarter keep = [&started](std::move_only_function<void()> work) {
    started.push_back(std::move(work));
  };
  // The accepted work is not run; it is dropped with `started` at the end of the test, which frees
  // the turn again.
  EXPECT_TRUE(start_catalog_refresh(std::make_shared<RecordingEmitter>(), keep));
}

}  // namespace
}  // namespace zenvar

#include "foundation/downloads.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clients.h"
#include "foundation/service_hosts.h"
#include "support/fake_https_server.h"
#include "support/temp_dir.h"

namespace zenvar {
namespace {

using testing::Answer;
using testing::Body;
using testing::FakeHttpsServer;
using testing::pattern_bytes;
using testing::pattern_digest;
using testing::Ranges;
using testing::read_file_text;
using testing::ScopedHttpTestHooks;
using testing::TempDir;
using testing::write_file;

constexpr std::uint64_t kSize = 300'000;
constexpr const char* kUrl = "https://libraries.minecraft.net/client.jar";

// Remembers what downloads record, and answers from that memory for files still there (a real
// store knows a file only while its size and time are unchanged).
class RecordingVerifiedFiles final : public VerifiedFiles {
 public:
  bool is_verified(const std::filesystem::path& file, std::string_view digest) const override {
    ++checks;
    const auto found = recorded.find(file);
    return found != recorded.end() && found->second == digest && std::filesystem::is_regular_file(file);
  }
  void record_verified(const std::filesystem::path& file, std::string_view digest) override {
    recorded[file] = std::string(digest);
  }
  std::map<std::filesystem::path, std::string> recorded;
  mutable int checks = 0;
};

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class DownloadTest : public ::testing::Test {
 protected:
  Status download(std::string_view digest = pattern_digest("sha1", kSize), const std::atomic<bool>* cancel = nullptr,
                  SizeBound size = SizeBound{.kind = FileKind::Archive, .size = kSize}) {
    auto client = game_http_client().value();
    return download_verified(client, *Url::parse(kUrl), target(), digest, DigestAlgorithm::Sha1, size, cancel,
                             &verified_);
  }
  std::filesystem::path target() const { return dir_ / "minecraft" / "client.jar"; }
  std::filesystem::path partial() const { return dir_ / "minecraft" / "client.jar.part"; }
  void serve(Answer answer) { server_.on("libraries.minecraft.net", "/client.jar", std::move(answer)); }

  TempDir dir_;
  FakeHttpsServer server_;
  ScopedHttpTestHooks hooks_{server_};
  RecordingVerifiedFiles verified_;
};

TEST_F(DownloadTest, DownloadsRecordsAndThenKeepsTheFileWithoutTheNetwork) {
  serve(Answer{.body = Body::pattern(kSize)});
  ASSERT_TRUE(download());
  EXPECT_EQ(read_file_text(target()), pattern_bytes(0, kSize));
  EXPECT_FALSE(std::filesystem::exists(partial()));
  EXPECT_EQ(verified_.recorded.at(target()), pattern_digest("sha1", kSize));

  ASSERT_TRUE(download());  // known to the store: not read, not fetched
  verified_.recorded.clear();
  ASSERT_TRUE(download(upper(pattern_digest("sha1", kSize))));  // hashed, then recorded again
  EXPECT_EQ(verified_.recorded.at(target()), pattern_digest("sha1", kSize));
  EXPECT_EQ(server_.requests().size(), 1U);
}

TEST_F(DownloadTest, AWrongTargetIsReplacedOnlyByAMatchingDownload) {
  write_file(target(), "old content");
  serve(Answer{.body = Body::pattern(kSize, 7)});
  EXPECT_EQ(download().error().text(),
            "İndirilen dosyanın bütünlük kontrolü başarısız: client.jar (https://libraries.minecraft.net/client.jar)");
  EXPECT_EQ(read_file_text(target()), "old content");
  EXPECT_FALSE(std::filesystem::exists(partial()));
  EXPECT_EQ(server_.requests().size(), 1U);  // nothing was resumed: no second try

  serve(Answer{.body = Body::pattern(kSize)});
  ASSERT_TRUE(download());
  EXPECT_EQ(read_file_text(target()), pattern_bytes(0, kSize));
}

TEST_F(DownloadTest, ResumesAPartialFileWithARangeRequest) {
  write_file(partial(), pattern_bytes(0, 1000));
  serve(Answer{.body = Body::pattern(kSize), .ranges = Ranges::Honour});
  ASSERT_TRUE(download());
  EXPECT_EQ(server_.requests().at(0).header("range"), "bytes=1000-");
  EXPECT_EQ(read_file_text(target()), pattern_bytes(0, kSize));
}

// A mirror that answers a resume with another range than the one asked for (here the whole file
// from byte 0) cannot be followed from what the partial file holds: the same call starts again
// from the first byte, so one run succeeds and no partial file is left to repeat the request.
TEST_F(DownloadTest, AResumeAnsweredWithAnotherRangeStartsAgainFromTheFirstByte) {
  write_file(partial(), pattern_bytes(0, 1000));
  server_.on("libraries.minecraft.net", "/client.jar", [](const testing::RecordedRequest&) {
    return Answer{.status = 206, .headers = {{"Content-Range", "bytes 0-299999/300000"}}, .body = Body::pattern(kSize)};
  });
  ASSERT_TRUE(download());
  EXPECT_EQ(read_file_text(target()), pattern_bytes(0, kSize));
  EXPECT_FALSE(std::filesystem::exists(partial()));
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].header("range"), "bytes=1000-");
  EXPECT_FALSE(requests[1].header("range"));
}

// Only a wrong range to the request from the first byte too is reported, naming the file and its
// address; the partial file that led to it is gone, so the next run asks afresh.
TEST_F(DownloadTest, AWrongRangeFromTheFirstByteIsReportedWithTheFileAndAddress) {
  // The empty one stands for an answer without a Content-Range.
  const std::string bad_ranges[] = {"bytes 999-299999/300000", "bytes 1-299999/300000", "bytes */300000",
                                    "items 0-1/2", ""};
  for (const std::string& content_range : bad_ranges) {
    SCOPED_TRACE(content_range);
    const std::size_t before = server_.requests().size();
    write_file(partial(), pattern_bytes(0, 1000));
    server_.on("libraries.minecraft.net", "/client.jar", [content_range](const testing::RecordedRequest&) {
      testing::HeaderList headers;
      if (!content_range.empty()) headers.emplace_back("Content-Range", content_range);
      return Answer{.status = 206, .headers = headers, .body = Body::pattern(kSize).part(999, 1000)};
    });
    auto refused = download();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(),
              "client.jar indirilemedi (https://libraries.minecraft.net/client.jar): Geçersiz devam yanıtı.");
    EXPECT_EQ(server_.requests().size(), before + 2);
    EXPECT_FALSE(std::filesystem::exists(partial()));
    EXPECT_FALSE(std::filesystem::exists(target()));
  }
  serve(Answer{.body = Body::pattern(kSize), .ranges = Ranges::Honour});
  ASSERT_TRUE(download());
  EXPECT_FALSE(server_.requests().back().header("range"));
}

TEST_F(DownloadTest, APartialAnswerFromTheFirstByteCreatesThePartialFile) {
  server_.on("libraries.minecraft.net", "/client.jar", [](const testing::RecordedRequest&) {
    return Answer{.status = 206, .headers = {{"Content-Range", "bytes 0-299999/300000"}}, .body = Body::pattern(kSize)};
  });
  ASSERT_TRUE(download());
  EXPECT_FALSE(server_.requests().at(0).header("range"));
  EXPECT_EQ(read_file_text(target()), pattern_bytes(0, kSize));
  EXPECT_FALSE(std::filesystem::exists(partial()));
}

TEST_F(DownloadTest, AServerThatIgnoresTheRangeMakesTheFileStartAgain) {
  write_file(partial(), "garbage that must not stay in front");
  serve(Answer{.body = Body::pattern(kSize), .ranges = Ranges::Ignore});
  ASSERT_TRUE(download());
  EXPECT_EQ(read_file_text(target()), pattern_bytes(0, kSize));
}

TEST_F(DownloadTest, RangeNotSatisfiableFinishesACompletePartialOrStartsAgain) {
  write_file(partial(), pattern_bytes(0, kSize));
  serve(Answer{.body = Body::pattern(kSize), .ranges = Ranges::Honour});
  ASSERT_TRUE(download());
  EXPECT_EQ(server_.requests().size(), 1U);
  EXPECT_EQ(read_file_text(target()), pattern_bytes(0, kSize));

  std::filesystem::remove(target());
  write_file(partial(), pattern_bytes(0, kSize, 3));  // as long as the file but wrong: the server refuses the range
  ASSERT_TRUE(download());
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 3U);
  EXPECT_TRUE(requests[1].header("range"));
  EXPECT_FALSE(requests[2].header("range"));
  EXPECT_EQ(read_file_text(target()), pattern_bytes(0, kSize));
}

TEST_F(DownloadTest, CancellingKeepsThePartialFileForALaterResume) {
  serve(Answer{.body = Body::pattern(kSize), .ranges = Ranges::Honour, .piece_size = 4096,
               .pause = std::chrono::milliseconds(20)});
  std::atomic<bool> cancel = false;
  std::thread canceller([&] {
    while (!std::filesystem::exists(partial()) || std::filesystem::file_size(partial()) < 8192) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    cancel = true;
  });
  auto cancelled = download(pattern_digest("sha1", kSize), &cancel);
  canceller.join();
  EXPECT_EQ(cancelled.error().text(), "İşlem iptal edildi.");
  // The transfer's cancel goes on as a cancel, not as a failure to download the file.
  EXPECT_EQ(cancelled.error(), cancelled_error());
  const auto kept = std::filesystem::file_size(partial());
  EXPECT_GT(kept, 0U);
  EXPECT_LT(kept, kSize);

  serve(Answer{.body = Body::pattern(kSize), .ranges = Ranges::Honour});
  ASSERT_TRUE(download());
  EXPECT_EQ(server_.requests().back().header("range"), "bytes=" + std::to_string(kept) + "-");
  EXPECT_EQ(read_file_text(target()), pattern_bytes(0, kSize));

  cancel = true;
  EXPECT_EQ(download(pattern_digest("sha1", kSize), &cancel).error().text(), "İşlem iptal edildi.");
}

TEST_F(DownloadTest, AnErrorStatusLeavesNoPartialFile) {
  auto result = download();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(),
            "client.jar indirilemedi: Sunucu HTTP 404 Not Found yanıtı verdi (https://libraries.minecraft.net/client.jar)");
  EXPECT_FALSE(std::filesystem::exists(partial()));
}

// A broken mirror, proxy or captive portal that sends more than the file can be is stopped
// before it fills the disk: a declared length that cannot fit is refused before any of the body
// is read, a body without one is cut before the piece that passes the bound is written, and
// nothing of such an answer stays. The kind's cap bounds a file whose source names no size, or a
// larger one.
TEST_F(DownloadTest, MoreThanTheFileCanHoldNeverReachesTheDisk) {
  constexpr std::uint64_t kFiveGigabytes = 5'000'000'000ULL;
  const SizeBound file{.kind = FileKind::Archive, .size = kSize};
  struct Case {
    const char* what;
    std::uint64_t partial;  // bytes of a partial file from an earlier run
    Answer answer;
    SizeBound size;
  };
  const Case cases[] = {
      {"5 GB declared", 0,
       Answer{.headers = {{"Content-Length", std::to_string(kFiveGigabytes)}}, .body = Body::pattern(kFiveGigabytes)},
       file},
      {"a longer body without a length", 0, Answer{.body = Body::pattern(kFiveGigabytes), .framing = testing::Framing::Chunked},
       file},
      {"a resumed answer that runs past the file's end", 1000,
       Answer{.body = Body::pattern(kSize + 1000), .ranges = Ranges::Honour}, file},
      {"a document beyond the cap, no size known", 0,
       Answer{.body = Body::pattern(kMaxDocumentBytes + 1), .framing = testing::Framing::Close},
       SizeBound{.kind = FileKind::Document}},
      {"a document beyond the cap, its source naming a size beyond it too", 0,
       Answer{.body = Body::pattern(kMaxDocumentBytes + 1), .framing = testing::Framing::Close},
       SizeBound{.kind = FileKind::Document, .size = 4 * kMaxDocumentBytes}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(partial());
    if (c.partial > 0) write_file(partial(), pattern_bytes(0, c.partial));
    serve(c.answer);
    auto refused = download(pattern_digest("sha1", kSize), nullptr, c.size);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(),
              "client.jar: sunucu beklenenden büyük bir dosya gönderdi (https://libraries.minecraft.net/client.jar).");
    EXPECT_FALSE(std::filesystem::exists(partial()));
    EXPECT_FALSE(std::filesystem::exists(target()));
  }

  // Exactly the bound is no more than the file can hold.
  serve(Answer{.body = Body::pattern(kSize), .framing = testing::Framing::Chunked});
  ASSERT_TRUE(download());
}

// A declared length beyond what the file can hold is refused from the headers alone: the server
// holds the body back until the client has had the headers, and none of it has gone out when the
// download ends. Without that refusal the body would flow and be cut only at the bound.
TEST_F(DownloadTest, ADeclaredLengthBeyondTheFileIsRefusedBeforeAnyOfTheBody) {
  struct Case {
    const char* what;
    std::uint64_t partial;  // bytes of a partial file from an earlier run
    FakeHttpsServer::Handler answer;
  };
  const auto held = [](Answer answer) {
    answer.body_delay = std::chrono::seconds(10);
    return [answer](const testing::RecordedRequest&) { return answer; };
  };
  const Case cases[] = {
      {"5 GB declared", 0,
       held(Answer{.headers = {{"Content-Length", "5000000000"}}, .body = Body::pattern(kSize + 1)})},
      {"one byte more than the file", 0,
       held(Answer{.headers = {{"Content-Length", std::to_string(kSize + 1)}}, .body = Body::pattern(kSize + 1)})},
      {"a resume declaring more than the rest of the file", 1000,
       held(Answer{.status = 206,
                   .headers = {{"Content-Range", "bytes 1000-300000/300001"}, {"Content-Length", std::to_string(kSize - 999)}},
                   .body = Body::pattern(kSize + 1).part(1000, kSize - 999)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(partial());
    if (c.partial > 0) write_file(partial(), pattern_bytes(0, c.partial));
    server_.on("libraries.minecraft.net", "/client.jar", c.answer);
    const std::uint64_t sent_before = server_.body_bytes_sent();
    auto refused = download();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(),
              "client.jar: sunucu beklenenden büyük bir dosya gönderdi (https://libraries.minecraft.net/client.jar).");
    EXPECT_EQ(server_.body_bytes_sent(), sent_before);
    EXPECT_FALSE(std::filesystem::exists(partial()));
    EXPECT_FALSE(std::filesystem::exists(target()));
  }
}

// A partial file longer than the file can be (left by a run that had no bound) is no start for
// a resume.
TEST_F(DownloadTest, APartialFileBeyondTheBoundIsDroppedBeforeTheRequest) {
  write_file(partial(), pattern_bytes(0, kSize + 10));
  serve(Answer{.body = Body::pattern(kSize), .ranges = Ranges::Honour});
  ASSERT_TRUE(download());
  ASSERT_EQ(server_.requests().size(), 1U);
  EXPECT_FALSE(server_.requests()[0].header("range"));
  EXPECT_EQ(read_file_text(target()), pattern_bytes(0, kSize));
}

// A cut-off and damaged partial file resumes into a whole that fails its digest: the same call
// downloads the file once more from its first byte instead of leaving that to the next run.
// Only when that fails too is the failure reported.
TEST_F(DownloadTest, AResumedFileThatFailsItsDigestIsDownloadedAgainWhole) {
  write_file(partial(), pattern_bytes(0, 1000, 3));
  serve(Answer{.body = Body::pattern(kSize), .ranges = Ranges::Honour});
  ASSERT_TRUE(download());
  EXPECT_EQ(read_file_text(target()), pattern_bytes(0, kSize));
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].header("range"), "bytes=1000-");
  EXPECT_FALSE(requests[1].header("range"));

  std::filesystem::remove(target());
  write_file(partial(), pattern_bytes(0, 1000, 3));
  serve(Answer{.body = Body::pattern(kSize, 7), .ranges = Ranges::Honour});
  EXPECT_EQ(download().error().text(),
            "İndirilen dosyanın bütünlük kontrolü başarısız: client.jar (https://libraries.minecraft.net/client.jar)");
  EXPECT_EQ(server_.requests().size(), 4U);
  EXPECT_FALSE(std::filesystem::exists(partial()));
  EXPECT_FALSE(std::filesystem::exists(target()));
}

// A server that keeps the download waiting, trickling or silent: the strip hears which file is
// waited for, and the failure names the file, its address and the stall; what arrived is kept
// for the next run to resume. (The bound is shortened here; the download clients wait 30 s.)
TEST_F(DownloadTest, AStalledDownloadSaysWhichFileItWaitsForAndKeepsWhatArrived) {
  HttpClientConfig config;
  config.stall = StallBound{.min_bytes_per_second = 1024,
                            .window = std::chrono::milliseconds(2500),
                            .notice_after = std::chrono::milliseconds(1000)};
  config.redirect_policy = any_https_redirect_policy();
  struct Case {
    const char* what;
    Answer answer;
    bool keeps_bytes;
  };
  const Case cases[] = {
      {"one byte a second", Answer{.body = Body::pattern(kSize), .piece_size = 1, .pause = std::chrono::seconds(1)},
       true},
      {"no answer at all", Answer{.body = Body::pattern(kSize), .delay = std::chrono::minutes(10)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(partial());
    serve(c.answer);
    std::vector<std::string> reports;
    std::mutex reports_mutex;
    const std::function<void(const std::string&)> report = [&](const std::string& text) {
      std::lock_guard lock(reports_mutex);
      reports.push_back(text);
    };
    auto client = HttpClient::create(config).value();
    auto stalled = download_verified(client, *Url::parse(kUrl), target(), pattern_digest("sha1", kSize),
                                     DigestAlgorithm::Sha1, SizeBound{.size = kSize}, nullptr, &verified_, report);
    ASSERT_FALSE(stalled);
    EXPECT_EQ(stalled.error().message(), "client.jar indirilemedi");
    ASSERT_TRUE(stalled.error().cause());
    EXPECT_EQ(stalled.error().cause()->text(),
              "Bağlantı durdu; sunucudan yeterli veri gelmiyor (https://libraries.minecraft.net/client.jar)");
    EXPECT_EQ(reports, std::vector<std::string>{"client.jar için sunucudan yanıt bekleniyor…"});
    EXPECT_EQ(std::filesystem::exists(partial()) && std::filesystem::file_size(partial()) > 0, c.keeps_bytes);
  }
}

// Each download draws a name of its own beside its target, which tells the target it was drawn
// for and no other.
TEST(DownloadPaths, ADrawnPartialNameIsNewEachTimeAndNamesItsTarget) {
  const std::filesystem::path target = "/d/resourcepacks/moss.zip";
  const std::filesystem::path first = drawn_partial_download_path(target);
  const std::filesystem::path second = drawn_partial_download_path(target);
  EXPECT_NE(first, second);
  for (const std::filesystem::path& drawn : {first, second}) {
    EXPECT_EQ(drawn.parent_path(), target.parent_path());
    EXPECT_TRUE(is_drawn_partial_download_name(drawn.filename().native(), "moss.zip")) << drawn;
    EXPECT_FALSE(is_drawn_partial_download_name(drawn.filename().native(), "moss")) << drawn;
    EXPECT_FALSE(is_drawn_partial_download_name(drawn.filename().native(), "oss.zip")) << drawn;
  }
  EXPECT_FALSE(is_drawn_partial_download_name("moss.zip.part", "moss.zip"));
}

TEST(DownloadPaths, ThePartialFileKeepsTheWholeTargetName) {
  EXPECT_EQ(partial_download_path("/d/versions/1.21/1.21.jar"), "/d/versions/1.21/1.21.jar.part");
  EXPECT_EQ(partial_download_path("/d/versions/1.21/1.21.json"), "/d/versions/1.21/1.21.json.part");
  auto client = game_http_client().value();
  EXPECT_EQ(download_verified(client, *Url::parse(kUrl), "", "00", DigestAlgorithm::Sha1, SizeBound{}, nullptr, nullptr)
                .error()
                .text(),
            "Dosya klasörü yok");
}

TEST_F(DownloadTest, HttpGetReadsAJsonDocument) {
  server_.on("api.adoptium.net", "/v3/assets/latest/21/hotspot", Answer{.body = R"([{"binary":{"os":"linux"}}])"});
  server_.on("api.adoptium.net", "/broken", Answer{.body = "<html>"});
  auto client = download_http_client().value();
  auto document = http_get(client, *Url::parse("https://api.adoptium.net/v3/assets/latest/21/hotspot"));
  ASSERT_TRUE(document) << document.error().text();
  EXPECT_EQ((*document)[0]["binary"]["os"], "linux");
  auto broken = http_get(client, *Url::parse("https://api.adoptium.net/broken"));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().text(), "Yanıt okunamadı (https://api.adoptium.net/broken): JSON söz dizimi hatası (satır 1, sütun 1)");
  EXPECT_FALSE(http_get(client, *Url::parse("https://api.adoptium.net/missing")));
}

TEST_F(DownloadTest, HttpGetBoundsTheSizeAndNestingOfAnAnswer) {
  const std::string deep = std::string(kMaxServiceAnswerDepth, '[') + std::string(kMaxServiceAnswerDepth, ']');
  const std::string too_deep = "[" + deep + "]";
  server_.on("api.adoptium.net", "/deep", Answer{.body = deep});
  server_.on("api.adoptium.net", "/too-deep", Answer{.body = too_deep});
  server_.on("api.adoptium.net", "/large", Answer{.body = "[" + std::string(kMaxServiceAnswerBytes, ' ') + "]"});
  server_.on("api.adoptium.net", "/huge-number", Answer{.body = "[1e99999]"});
  auto client = download_http_client().value();
  EXPECT_TRUE(http_get(client, *Url::parse("https://api.adoptium.net/deep")));
  EXPECT_EQ(http_get(client, *Url::parse("https://api.adoptium.net/too-deep")).error().text(),
            "Yanıt okunamadı (https://api.adoptium.net/too-deep): recursion limit exceeded");
  EXPECT_EQ(http_get(client, *Url::parse("https://api.adoptium.net/large")).error().text(),
            "Sunucu yanıtı çok büyük (https://api.adoptium.net/large).");
  // A number beyond every type is an unreadable answer, not a crash.
  EXPECT_EQ(http_get(client, *Url::parse("https://api.adoptium.net/huge-number")).error().text(),
            "Yanıt okunamadı (https://api.adoptium.net/huge-number): JSON sayısı sınırların dışında");
}

}  // namespace
}  // namespace zenvar

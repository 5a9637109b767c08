/*
 * Drives fetch_news against a scripted HTTPS server and checks the thumbnail code on its own. A
 * test registers answers for the feed and, where needed, for pictures, calls fetch_news, then
 * looks at the returned articles and sometimes at the server's request log. The log shows what the
 * result alone can't: whether a picture was refused before or after it was requested. The
 * thumbnail tests use no server and work on sizes and pixels directly.
 */
#include "community/news.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "community/image_pixels.h"
#include "foundation/base64.h"
#include "support/fake_https_server.h"
#include "support/test_images.h"

namespace zenvar {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::json_answer;
using testing::FakeHttpsServer;
using testing::ScopedHttpTestHooks;

constexpr const char* kHost = "launchercontent.mojang.com";

// The defaults form an entry that passes the filter, so a test changes just the field it is about.
// The full timestamp is there to be shortened: the first test expects only "2024-12-03" back.
json article(std::string title, std::string link = "https://www.minecraft.net/en-us/article/x",
             std::optional<std::string> image = std::nullopt) {
  json entry = {{"title", std::move(title)}, {"date", "2024-12-03T10:00:00Z"}, {"readMoreLink", std::move(link)},
                {"newsType", {"News", "Java"}}};
  // Without an image the key is left out altogether rather than set to null.
  if (image) entry["playPageImage"] = {{"url", *image}};
  return entry;
}

std::vector<std::string> titles(const std::vector<NewsArticle>& articles) {
  std::vector<std::string> out;
  for (const auto& item : articles) out.push_back(item.title);
  return out;
}

struct NewsTest : ::testing::Test {
  FakeHttpsServer server;
  ScopedHttpTestHooks hooks{server};

  void serve_feed(const json& entries) { server.on(kHost, "/v2/news.json", json_answer(json{{"entries", entries}}.dump())); }
  // The log keeps growing over the life of the fixture, so a test that fetches repeatedly has to
  // compare the count before and after a fetch.
  std::size_t picture_requests() const {
    std::size_t count = 0;
    for (const auto& request : server.requests()) count += request.path.starts_with("/v2/images/");
    return count;
  }
};

TEST_F(NewsTest, KeepsJavaArticlesThatLinkToTheOfficialSite) {
  json entries = json::array();
  auto add = [&](json entry) { entries.push_back(std::move(entry)); };
  add(article("news and java"));
  // With newsType removed, the category text alone has to qualify the article.
  json category = article("category");
  category.erase("newsType");
  category["category"] = "Minecraft: Java Edition";
  add(category);
  json bedrock = article("bedrock only");
  bedrock["newsType"] = {"Bedrock"};
  add(bedrock);
  // The type is matched with its exact case: "java" doesn't count as "Java", and the article is
  // missing from the expected titles.
  json lower = article("lower-case java");
  lower["newsType"] = {"java"};
  add(lower);
  add(article("plain http", "http://www.minecraft.net/a"));
  add(article("other host", "https://minecraft.net.example.org/a"));
  add(article("user name", "https://user@www.minecraft.net/a"));
  add(article("explicit port", "https://www.minecraft.net:8443/a"));
  // Host names are compared without regard to case, but the link is handed on exactly as the feed
  // spelled it.
  add(article("Host In Capitals", "https://WWW.Minecraft.NET/Article"));
  serve_feed(entries);

  auto news = fetch_news();
  ASSERT_TRUE(news) << news.error().text();
  EXPECT_EQ(titles(*news), (std::vector<std::string>{"news and java", "category", "Host In Capitals"}));
  EXPECT_EQ(news->back().url, "https://WWW.Minecraft.NET/Article");
  EXPECT_EQ(news->front().date, "2024-12-03");
  EXPECT_EQ(news->front().image, std::nullopt);
  const auto request = server.requests().front();
  EXPECT_EQ(request.header("User-Agent"), "ZenvarLauncher/1.0.0");
}

TEST_F(NewsTest, FourArticlesAtMostAndOnlyTheirPictures) {
  json entries = json::array();
  for (int index = 0; index < 10; ++index) {
    // Entry 0 gets 150 times "a", entry 1 150 times "b" and so on. The titles are longer than the
    // limit, so the first must come back cut to 100 characters.
    entries.push_back(article(std::string(150, 'a' + index), "https://minecraft.net/" + std::to_string(index),
                              "/v2/images/" + std::to_string(index) + ".png"));
  }
  serve_feed(entries);
  // All ten pictures are available, so a count of four requests comes from the article limit and
  // not from missing answers.
  for (int index = 0; index < 10; ++index) {
    server.on(kHost, "/v2/images/" + std::to_string(index) + ".png",
              Answer{.headers = {{"Content-Type", "image/png"}}, .body = testing::encode_png(32, 18, testing::PngPixels::Rgb8)});
  }
  auto news = fetch_news();
  ASSERT_TRUE(news);
  ASSERT_EQ(news->size(), 4u);
  EXPECT_EQ(news->front().title, std::string(100, 'a'));
  EXPECT_EQ(picture_requests(), 4u);
  ASSERT_TRUE(news->front().image);
  ASSERT_TRUE(news->front().image->starts_with("data:image/png;base64,"));
  // The prefix "data:image/png;base64," is 22 characters long; the encoded picture starts right
  // after it.
  auto png = base64_decode(news->front().image->substr(22));
  ASSERT_TRUE(png);
  auto decoded = decode_image(*png);
  ASSERT_TRUE(decoded);
  // The 32 × 18 source has the target's proportions and is enlarged 20 times: 32 × 20 = 640 and 18
  // × 20 = 360.
  EXPECT_EQ(decoded->width, 640u);
  EXPECT_EQ(decoded->height, 360u);
}

TEST_F(NewsTest, UnusablePicturesLeaveTheArticleWithoutImage) {
  struct Case {
    const char* what;
    std::string path;
    std::optional<std::string> served;  // none: the path must not be requested at all
  };
  const Case cases[] = {
      {"climbs out", "/v2/images/../secret.png", std::nullopt},
      {"has a query", "/v2/images/a.png?x=1", std::nullopt},
      {"outside the folder", "/v2/other/a.png", std::nullopt},
      {"backslash", "/v2/images/a\\b.png", std::nullopt},
      {"20,000 × 20,000 pixels", "/v2/images/huge.png", testing::png_claiming(20000, 20000)},
      {"a GIF frame far beyond its canvas", "/v2/images/frame.gif",
       testing::gif_describing(16, 16, {testing::GifFrame{0, 0, 65535, 65535}})},
      {"not a picture", "/v2/images/text.png", std::string("plain text")},
  };
  for (const Case& c : cases) {
    // Registering the feed again replaces the answer of the previous case.
    serve_feed(json::array({article("one", "https://minecraft.net/a", c.path)}));
    if (c.served) server.on(kHost, c.path, Answer{.headers = {{"Content-Type", "image/png"}}, .body = *c.served});
    const std::size_t before = picture_requests();
    auto news = fetch_news();
    ASSERT_TRUE(news) << c.what;
    ASSERT_EQ(news->size(), 1u) << c.what;
    EXPECT_EQ(news->front().image, std::nullopt) << c.what;
    // A path that breaks the rules costs no request. The served cases cost exactly one, and the
    // picture is then dropped because of its content, while the article stays.
    EXPECT_EQ(picture_requests() - before, c.served ? 1u : 0u) << c.what;
  }
}

TEST_F(NewsTest, FeedFailures) {
  auto error_of = [&]() { return fetch_news().error().text(); };
  // The type is fine but the link leaves the official site, so nothing remains. An empty selection
  // is reported as an error, not as an empty list.
  serve_feed(json::array({article("bedrock", "https://example.org/")}));
  EXPECT_EQ(error_of(), "Gösterilecek Java Edition haberi bulunamadı");

  server.on(kHost, "/v2/news.json", json_answer("not json"));
  EXPECT_TRUE(error_of().starts_with("Haber listesi okunamadı: ")) << error_of();

  // A redirect is not followed: its own empty body is what gets read.
  server.on(kHost, "/v2/news.json", testing::redirect_to(302, "https://launchercontent.mojang.com/v2/elsewhere.json"));
  EXPECT_TRUE(error_of().starts_with("Haber listesi okunamadı")) << error_of();

  server.on(kHost, "/v2/news.json", Answer{.status = 500, .body = "down"});
  EXPECT_NE(error_of().find("500"), std::string::npos) << error_of();

  // Trailing blanks are legal JSON, so the padded feed stays readable and its size alone decides:
  // 2,000,000 bytes pass and one more is refused.
  const std::string small = json{{"entries", json::array({article("sized")})}}.dump();
  server.on(kHost, "/v2/news.json", json_answer(small + std::string(2'000'000 - small.size(), ' ')));
  EXPECT_TRUE(fetch_news());
  server.on(kHost, "/v2/news.json", json_answer(small + std::string(2'000'001 - small.size(), ' ')));
  EXPECT_EQ(error_of(), "Haber içeriği çok büyük");
}

TEST(Thumbnail, FillsAndCutsTheCentre) {
  // The larger of the two scale factors wins, so the target is filled, and half of the excess is
  // cut on each side. For 1000 × 1000 that is 0.64, giving 640 × 640 and (640 - 360) / 2 = 140
  // rows. For 100 × 50 it is 7.2, giving 720 × 360 and (720 - 640) / 2 = 40 columns.
  EXPECT_EQ(plan_thumbnail(1920, 1080), (ThumbnailPlan{640, 360, 0, 0}));
  EXPECT_EQ(plan_thumbnail(1000, 1000), (ThumbnailPlan{640, 640, 0, 140}));
  EXPECT_EQ(plan_thumbnail(100, 50), (ThumbnailPlan{720, 360, 40, 0}));
}

TEST(Thumbnail, ScalesEveryFormatToA640By360RgbaPng) {
  // A picture half black, half white keeps its halves; scaling does not smear colours around.
  RgbaImage halves{64, 36, std::vector<std::uint8_t>(64 * 36 * 4, 255)};
  for (std::uint32_t y = 0; y < 36; ++y) {
    // Three bytes per pixel are blackened; the fourth, alpha, stays at 255.
    for (std::uint32_t x = 0; x < 32; ++x) std::fill_n(&halves.pixels[(y * 64 + x) * 4], 3, 0);
  }
  auto png = encode_png(halves);
  ASSERT_TRUE(png);
  auto url = make_thumbnail(*png);
  ASSERT_TRUE(url) << url.error().text();
  auto decoded = decode_image(*base64_decode(url->substr(22)));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, 640u);
  ASSERT_EQ(decoded->height, 360u);
  // Row 180 is the middle of the picture. Column 10 lies well inside the black half and column 630
  // well inside the white one, away from the blended edge at 320.
  EXPECT_EQ(decoded->pixels[(180 * 640 + 10) * 4], 0);
  EXPECT_EQ(decoded->pixels[(180 * 640 + 630) * 4], 255);
  EXPECT_EQ(decoded->pixels[(180 * 640 + 10) * 4 + 3], 255);
}

}  // namespace
}  // namespace zenvar

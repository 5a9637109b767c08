/*
 * Calls the bridge's general routes directly and checks the JSON or error text they return. The
 * tests replace single services of the context, such as the picture download, the Iris installer,
 * the music calls and the clock, and then watch what the routes pass to them. Replacements take
 * effect on the next call, so one test can go through several situations in turn. No network or
 * real waiting is involved.
 */
#include "zclient/bridge_routes.h"

#include <gtest/gtest.h>

#include "bridge_route_fixture.h"
#include "foundation/base64.h"
#include "support/test_images.h"
#include "zclient/game_picture.h"

namespace zenvar {
namespace {

using BridgeRoutes = testing::BridgeRouteFixture;

TEST_F(BridgeRoutes, PingAndNews) {
  EXPECT_EQ(*call("GET", "/v1/ping"), (nlohmann::json{{"ok", true}}));
  EXPECT_EQ(*call("GET", "/v1/news"), (nlohmann::json{{"articles", nlohmann::json::array()}}))
      << "no list yet";
  core.set_news({NewsArticle{"Başlık", "2026-01-01", "https://example.invalid/a", std::nullopt}});
  // The written text is compared to fix the order of the keys and to show that an article without
  // a picture gets an explicit null.
  EXPECT_EQ(call("GET", "/v1/news")->dump(),
            R"({"articles":[{"date":"2026-01-01","image":null,"title":"Başlık","url":"https://example.invalid/a"}]})");
  EXPECT_EQ(core.sent().back(), "GetNews");
}

TEST_F(BridgeRoutes, PicturesComeBackScaledToTheAskedSize) {
  // The url only picks a test picture here: wide gives 200 by 100 pixels, any other text 16 by 16.
  context->services.fetch_picture = [](std::string_view url) -> Result<std::string> {
    if (url == "wide") return testing::encode_png(200, 100, testing::PngPixels::Rgb8);
    return testing::encode_png(16, 16, testing::PngPixels::Rgb8);
  };
  struct Case {
    nlohmann::json body;
    std::uint32_t width;
    std::uint32_t height;
  };
  // The size bounds the longer side and the shape is kept. Without a size it is 64, so 200 by 100
  // becomes 64 by 32, and a small picture is enlarged to fit. A size of 10 is raised to 32 and
  // 5000 lowered to 1024. A fraction, a negative number or a string counts as no size and gives 64
  // again.
  const std::vector<Case> cases{
      {{{"url", "wide"}}, 64, 32},
      {{{"url", "small"}, {"size", 64}}, 64, 64},
      {{{"url", "wide"}, {"size", 10}}, 32, 16},
      {{{"url", "wide"}, {"size", 5000}}, 1024, 512},
      {{{"url", "wide"}, {"size", 100.5}}, 64, 32},
      {{{"url", "wide"}, {"size", -3}}, 64, 32},
      {{{"url", "wide"}, {"size", "100"}}, 64, 32},
  };
  for (const Case& c : cases) {
    auto answer = call("POST", "/v1/image", c.body);
    ASSERT_TRUE(answer) << c.body.dump() << ": " << answer.error().text();
    // The picture travels as base64 text inside the JSON, so it is decoded twice before its sides
    // can be measured.
    auto png = base64_decode((*answer)["png"].get<std::string>());
    ASSERT_TRUE(png);
    auto picture = decode_image(*png);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, c.width) << c.body.dump();
    EXPECT_EQ(picture->height, c.height) << c.body.dump();
  }
  for (const nlohmann::json& body : {nlohmann::json(nullptr), nlohmann::json{{"url", 5}}}) {
    EXPECT_EQ(call("POST", "/v1/image", body).error().text(), "url alanı eksik.");
  }
  context->services.fetch_picture = [](std::string_view) -> Result<std::string> { return std::string("not a picture"); };
  EXPECT_FALSE(call("POST", "/v1/image", {{"url", "x"}}));
  // A hostile picture gives the route's error, and the bridge goes on.
  context->services.fetch_picture = [](std::string_view) -> Result<std::string> {
    // The frame claims 65535 by 65535 pixels inside a picture of 16 by 16, and must be refused for
    // leaving the picture's bounds.
    return testing::gif_describing(16, 16, {testing::GifFrame{0, 0, 65535, 65535}});
  };
  EXPECT_EQ(call("POST", "/v1/image", {{"url", "x"}}).error().text(),
            "Görsel çözülemedi: GIF karesi görselin sınırlarını aşıyor.");
}

TEST_F(BridgeRoutes, IrisIsInstalledForTheSelectedEdition) {
  // Between this refusal and the success below, only the install service is replaced.
  EXPECT_EQ(call("POST", "/v1/iris/install").error().text(), "Iris için önce launcher'dan performans modlarını kur.");
  std::string asked;
  context->services.install_iris = [&](const std::filesystem::path& data_dir, std::string_view version) -> Status {
    EXPECT_EQ(data_dir, data.path());
    // Copied into a string, since the view need not stay valid after the call.
    asked = version;
    return {};
  };
  EXPECT_EQ(*call("POST", "/v1/iris/install"), (nlohmann::json{{"ok", true}}));
  EXPECT_EQ(asked, "26.3");
}

TEST_F(BridgeRoutes, NowPlayingIsCachedForOneAndAHalfSecondsUntilAControlAction) {
  // A clock the test moves by hand, so the cache's age is exact and nothing sleeps.
  auto now = std::chrono::steady_clock::time_point{};
  int fetches = 0;
  std::vector<std::optional<std::int64_t>> values;
  bool fail_next = false;
  context->services.now = [&] { return now; };
  context->services.music = BridgeMusic{
      .authorize = [] { return Status{}; },
      .control = [&](const std::string&, std::optional<std::int64_t> value) -> Status {
        values.push_back(value);
        return {};
      },
      .status = [] { return Result<nlohmann::json>(nlohmann::json{{"connected", false}}); },
      .now_playing = [&]() -> Result<nlohmann::json> {
        ++fetches;
        if (fail_next) return fail("Spotify yanıt vermedi.");
        // The track is the number of fetches so far, which makes a cached answer tell itself apart
        // from a new one.
        return nlohmann::json{{"track", fetches}};
      }};
  EXPECT_EQ((*call("GET", "/v1/spotify/now"))["track"], 1);
  now += std::chrono::milliseconds(1400);
  EXPECT_EQ((*call("GET", "/v1/spotify/now"))["track"], 1) << "fresh";
  // 1400 and 100 ms make exactly 1.5 s, and at that age the value is already stale.
  now += std::chrono::milliseconds(100);
  EXPECT_EQ((*call("GET", "/v1/spotify/now"))["track"], 2) << "stale at 1.5 s";

  fail_next = true;
  now += std::chrono::seconds(2);
  EXPECT_EQ(call("GET", "/v1/spotify/now").error().text(), "Spotify yanıt vermedi.");
  fail_next = false;
  // The failed call was the third fetch. No time has passed since, so getting 4 shows that the
  // failure was not cached.
  EXPECT_EQ((*call("GET", "/v1/spotify/now"))["track"], 4) << "a failure leaves the stale value, asked again";

  // Only whole numbers are passed on: 3.5 and the string 10 reach the service as no value, while
  // -5000 arrives without being limited to a range.
  for (const nlohmann::json& value : {nlohmann::json(3.5), nlohmann::json("10"), nlohmann::json(-5000)}) {
    ASSERT_TRUE(call("POST", "/v1/spotify/control", {{"action", "volume"}, {"value", value}}));
  }
  EXPECT_EQ(values, (std::vector<std::optional<std::int64_t>>{std::nullopt, std::nullopt, -5000}));
  // The clock has not moved since track 4 was fetched, so the new fetch can only come from the
  // control actions.
  EXPECT_EQ((*call("GET", "/v1/spotify/now"))["track"], 5) << "a control action empties the cache";
  EXPECT_EQ(call("POST", "/v1/spotify/control", nullptr).error().text(), "action alanı eksik.");
  EXPECT_EQ(*call("GET", "/v1/spotify/status"), (nlohmann::json{{"connected", false}}));
}

}  // namespace
}  // namespace zenvar

#pragma once

// The game's news for the interface: at most four Java Edition articles from the official
// launcher news service, each linking to the official website, with its picture turned into a
// small PNG data URL so that the interface never loads pictures itself.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "records/news_article.h"

namespace zenvar {

inline constexpr std::string_view kNewsHost = "launchercontent.mojang.com";
inline constexpr std::string_view kNewsFeedPath = "/v2/news.json";
inline constexpr std::string_view kNewsImagesPath = "/v2/images/";
inline constexpr std::string_view kOfficialSiteHost = "minecraft.net";
inline constexpr std::size_t kMaxNewsBodyBytes = 2'000'000;
inline constexpr std::size_t kMaxNewsArticles = 4;
inline constexpr std::uint32_t kThumbnailWidth = 640;
inline constexpr std::uint32_t kThumbnailHeight = 360;

// The news service's client: the launcher's user agent, no redirects followed, 12 s a request.
Result<HttpClient> news_client();

// The answer's body, at most 2,000,000 bytes; an error status is the client's error.
Result<std::string> read_news_body(HttpClient& client, std::string_view path);

// An HTTPS link without credentials or explicit port on the official website (with or without
// "www.").
bool is_official_news_link(std::string_view link);

// The picture's PNG data URL, or nothing when the path is refused or the picture cannot be
// fetched or decoded.
std::optional<std::string> fetch_news_thumbnail(HttpClient& client, std::string_view path);

// The picture scaled to fill 640 × 360 and cut to it, centred.
struct ThumbnailPlan {
  std::uint32_t scaled_width = 0;
  std::uint32_t scaled_height = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;

  friend bool operator==(const ThumbnailPlan&, const ThumbnailPlan&) = default;
};
ThumbnailPlan plan_thumbnail(std::uint32_t width, std::uint32_t height);
// The picture's bytes as a 640 × 360 RGBA PNG data URL.
Result<std::string> make_thumbnail(std::string_view picture);

// One to four articles, or why there are none.
Result<std::vector<NewsArticle>> fetch_news();

}  // namespace zenvar

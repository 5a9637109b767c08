/*
 * Fetches the news feed, keeps the first Java entries that link to the official site, and gives
 * each a small inline picture where one can be made. One client without redirects serves the feed
 * and then the pictures, one after another. A failure in the feed ends the whole call, while a
 * failed picture only leaves its article without one.
 */
#include "community/news.h"

#include <algorithm>
#include <cmath>

#include "community/community_text.h"
#include "community/image_pixels.h"
#include "foundation/base64.h"
#include "foundation/url.h"
#include "records/services/news_feed.h"

namespace zenvar {
namespace {

constexpr std::size_t kMaxTitleCharacters = 100;
constexpr std::size_t kMaxDateCharacters = 10;
constexpr std::string_view kPngDataPrefix = "data:image/png;base64,";

bool is_java_entry(const NewsEntry& entry) {
  if (entry.news_type && std::ranges::find(*entry.news_type, "Java") != entry.news_type->end()) return true;
  return entry.category && entry.category->find("Java") != std::string::npos;
}

// The path comes from the feed and is appended to the news host. The prefix holds it to the image
// folder, \"..\" could climb out of that, a backslash may be read as a slash, and ? or # would
// start a query or fragment.
bool is_allowed_picture_path(std::string_view path) {
  return path.size() > 10 && path.starts_with(kNewsImagesPath) && path.find("..") == std::string_view::npos &&
         path.find_first_of("\\?#") == std::string_view::npos;
}

}  // namespace

Result<HttpClient> news_client() {
  HttpClientConfig config;
  config.follow_redirects = false;
  config.total_timeout = std::chrono::seconds(12);
  return HttpClient::create(std::move(config));
}

Result<std::string> read_news_body(HttpClient& client, std::string_view path) {
  auto url = Url::parse("https://" + std::string(kNewsHost) + std::string(path));
  if (!url) return std::unexpected(url.error());
  // Room for one byte above the limit tells a body of exactly 2,000,000 bytes, which is accepted,
  // from a longer one.
  auto body = client.fetch(HttpRequest{.url = std::move(*url)}, kMaxNewsBodyBytes + 1);
  if (!body) return std::unexpected(body.error());
  if (body->bytes.size() > kMaxNewsBodyBytes) return fail("Haber içeriği çok büyük");
  return std::move(body->bytes);
}

bool is_official_news_link(std::string_view link) {
  auto url = Url::parse(link);
  if (!url || url->scheme() != "https" || url->has_credentials() || url->port()) return false;
  return url->host() == kOfficialSiteHost || url->host() == "www." + std::string(kOfficialSiteHost);
}

// The larger of the two ratios fills both sides, and the excess is cut evenly. A 1000 × 1000
// picture has ratios 0.64 and 0.36, so it becomes 640 × 640 with y = (640 - 360) / 2 = 140. The
// lower bounds on the sides keep rounding from making the scaled picture smaller than the cut.
// Both inputs must be above zero.
ThumbnailPlan plan_thumbnail(std::uint32_t width, std::uint32_t height) {
  const double scale = std::max(static_cast<double>(kThumbnailWidth) / width, static_cast<double>(kThumbnailHeight) / height);
  ThumbnailPlan plan;
  plan.scaled_width = std::max<std::uint32_t>(kThumbnailWidth, static_cast<std::uint32_t>(std::lround(width * scale)));
  plan.scaled_height = std::max<std::uint32_t>(kThumbnailHeight, static_cast<std::uint32_t>(std::lround(height * scale)));
  if (std::uint64_t{kThumbnailHeight} * plan.scaled_width < std::uint64_t{kThumbnailWidth} * plan.scaled_height) {
    plan.y = (plan.scaled_height - kThumbnailHeight) / 2;
  } else {
    plan.x = (plan.scaled_width - kThumbnailWidth) / 2;
  }
  return plan;
}

Result<std::string> make_thumbnail(std::string_view picture) {
  auto decoded = decode_image(picture);
  if (!decoded) return std::unexpected(decoded.error());
  const ThumbnailPlan plan = plan_thumbnail(decoded->width, decoded->height);
  const RgbaImage scaled = resize_lanczos3(*decoded, plan.scaled_width, plan.scaled_height);
  auto png = encode_png(crop(scaled, plan.x, plan.y, kThumbnailWidth, kThumbnailHeight));
  if (!png) return std::unexpected(png.error());
  return std::string(kPngDataPrefix) + base64_encode(*png);
}

std::optional<std::string> fetch_news_thumbnail(HttpClient& client, std::string_view path) {
  if (!is_allowed_picture_path(path)) return std::nullopt;
  auto picture = read_news_body(client, path);
  if (!picture) return std::nullopt;
  auto thumbnail = make_thumbnail(*picture);
  if (!thumbnail) return std::nullopt;
  return std::move(*thumbnail);
}

Result<std::vector<NewsArticle>> fetch_news() {
  auto client = news_client();
  if (!client) return std::unexpected(client.error());
  auto body = read_news_body(*client, kNewsFeedPath);
  if (!body) return std::unexpected(body.error());
  auto feed = read_news_feed(*body);
  if (!feed) return fail("Haber listesi okunamadı", feed.error());

  std::vector<NewsArticle> articles;
  for (const NewsEntry& entry : feed->entries) {
    // Tested before the entry's picture is fetched, so no download is spent on an article beyond
    // the limit.
    if (articles.size() == kMaxNewsArticles) break;
    if (!is_java_entry(entry)) continue;
    if (!entry.read_more_link || !is_official_news_link(*entry.read_more_link)) continue;
    std::optional<std::string> image;
    if (entry.play_page_image) image = fetch_news_thumbnail(*client, entry.play_page_image->url);
    articles.push_back({std::string(first_scalar_values(entry.title, kMaxTitleCharacters)),
                        std::string(first_scalar_values(entry.date, kMaxDateCharacters)), *entry.read_more_link,
                        std::move(image)});
  }
  // An empty list is an error, so a successful answer holds at least one article.
  if (articles.empty()) return fail("Gösterilecek Java Edition haberi bulunamadı");
  return articles;
}

}  // namespace zenvar

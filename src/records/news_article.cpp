/*
 * Writes news articles and cached images as JSON values for the interface and describes their
 * shapes. Both go one way only, from the launcher outwards, so neither has a read_json.
 */
#include "records/news_article.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

template <>
struct RecordTraits<NewsArticle> : RecordOptions {
  static constexpr std::string_view name = "NewsArticle";
  // Only the image may be missing; an article without a title, date or url still carries those
  // keys, with empty text.
  static constexpr auto fields =
      std::make_tuple(field("title", &NewsArticle::title), field("date", &NewsArticle::date),
                      field("url", &NewsArticle::url), field("image", &NewsArticle::image, Absent::Optional));
};

// CachedImage itself is declared in foundation/image_cache.h; its JSON form is kept here.
template <>
struct RecordTraits<CachedImage> : RecordOptions {
  static constexpr std::string_view name = "CachedImage";
  static constexpr auto fields =
      std::make_tuple(field("mime", &CachedImage::mime), field("data", &CachedImage::data));
};

}  // namespace zenvar::json

namespace zenvar {

json::Value write_json(const NewsArticle& value) { return json::write_record(value); }
json::Value write_json(const CachedImage& value) { return json::write_record(value); }
json::ShapeRef describe_json(json::Describer& describer, json::Tag<NewsArticle>) {
  return json::describe_record<NewsArticle>(describer);
}
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CachedImage>) {
  return json::describe_record<CachedImage>(describer);
}

}  // namespace zenvar

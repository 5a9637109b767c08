/*
 * Reads the news document from its text into a `Feed`, with one field table for each level: the
 * feed, its entries and an entry's picture. The codec starts at the feed's table and works inward,
 * and the caller gets either a complete feed or an error. Nothing here writes or describes these
 * records.
 */
#include "records/services/news_feed.h"

#include "records/json/document.h"
#include "records/json/record.h"

namespace zenvar::json {

// An entry may lack a picture, but a picture that is given must have its `url`.
template <>
struct RecordTraits<Picture> : RecordOptions {
  static constexpr std::string_view name = "Picture";
  static constexpr auto fields = std::make_tuple(field("url", &Picture::url));
};

// In the array form every optional position must be given, null when empty.
template <>
struct RecordTraits<NewsEntry> : RecordOptions {
  static constexpr std::string_view name = "Entry";
  static constexpr auto fields = std::make_tuple(
      field("title", &NewsEntry::title), field("date", &NewsEntry::date),
      field("readMoreLink", &NewsEntry::read_more_link, Absent::Optional),
      field("playPageImage", &NewsEntry::play_page_image, Absent::Optional),
      field("category", &NewsEntry::category, Absent::Optional),
      field("newsType", &NewsEntry::news_type, Absent::Optional));
};

// `entries` has to be present; an empty list is a valid feed without news.
template <>
struct RecordTraits<Feed> : RecordOptions {
  static constexpr std::string_view name = "Feed";
  static constexpr auto fields = std::make_tuple(field("entries", &Feed::entries));
};

}  // namespace zenvar::json

namespace zenvar {

json::ReadStatus read_json(json::Reader& reader, Picture& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, NewsEntry& out) { return json::read_record(reader, out); }
json::ReadStatus read_json(json::Reader& reader, Feed& out) { return json::read_record(reader, out); }

Result<Feed> read_news_feed(std::string_view body) { return json::read_text<Feed>(body); }

}  // namespace zenvar

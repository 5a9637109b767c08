#pragma once

// Mojang's launcher news document, read straight from the text of the answer. The reader
// checks presence and JSON types only; which entries become articles is decided by the caller.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

struct Picture {
  std::string url;  // a path on the news service, as the service writes it

  friend bool operator==(const Picture&, const Picture&) = default;
};

// The optional fields are empty whether their key was absent or null.
struct NewsEntry {
  std::string title;
  std::string date;  // never parsed
  std::optional<std::string> read_more_link;
  std::optional<Picture> play_page_image;
  std::optional<std::string> category;
  std::optional<std::vector<std::string>> news_type;

  friend bool operator==(const NewsEntry&, const NewsEntry&) = default;
};

struct Feed {
  std::vector<NewsEntry> entries;  // in the service's order

  friend bool operator==(const Feed&, const Feed&) = default;
};

// The whole body of the news answer as one Feed.
Result<Feed> read_news_feed(std::string_view body);

json::ReadStatus read_json(json::Reader& reader, Picture& out);
json::ReadStatus read_json(json::Reader& reader, NewsEntry& out);
json::ReadStatus read_json(json::Reader& reader, Feed& out);

}  // namespace zenvar

#pragma once

#include <optional>
#include <string>

#include "foundation/image_cache.h"
#include "records/json/codec_fwd.h"

namespace zenvar {

// One news article as the interface shows it.
struct NewsArticle {
  std::string title;
  std::string date;
  std::string url;
  std::optional<std::string> image;

  friend bool operator==(const NewsArticle&, const NewsArticle&) = default;
};

json::Value write_json(const NewsArticle& value);
// The answer of mods_fetch_image: {"mime":…,"data":…}.
json::Value write_json(const CachedImage& value);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<NewsArticle>);
json::ShapeRef describe_json(json::Describer& describer, json::Tag<CachedImage>);

}  // namespace zenvar

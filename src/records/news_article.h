#pragma once

#include <optional>
#include <string>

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

// One fetched picture, the answer of mods_fetch_image.
struct CachedImage {
  std::string mime;  // "image/png", "image/jpeg", "image/gif" or "image/webp"
  std::string data;  // the picture's bytes in standard Base64 with padding

  friend bool operator==(const CachedImage&, const CachedImage&) = default;
};

std::string write_cached_image(const CachedImage& image);

json::Value write_json(const NewsArticle& value);
json::Value write_json(const CachedImage& value);

}  // namespace zenvar

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"

namespace zenvar {

// The refusal of a picture whose type is not one of the four, or not what the answer declared.
inline constexpr std::string_view kImageTypeRefused = "Görsel içerik türü reddedildi.";

// The picture formats recognised by their signature bytes. Only the first four are accepted;
// the others are recognised so that they can be refused as what they are.
enum class ImageFormat { Png, Jpeg, Gif, WebP, Bmp };

struct ImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// The largest picture body accepted.
inline constexpr std::size_t kMaxImageBytes = 8'388'608;
// Each side from 1 to this many pixels, and at most this many pixels in all (4096 × 4096).
inline constexpr std::uint32_t kMaxImageSide = 8192;
inline constexpr std::uint64_t kMaxImagePixels = 16'777'216;
// The memory a picture decoder that can be bounded may take for one picture.
inline constexpr std::size_t kMaxImageDecoderMemory = 536'870'912;

// The format whose signature the bytes begin with, or the reader's error when none matches.
Result<ImageFormat> detect_image_format(std::string_view bytes);

// "image/png", "image/jpeg", "image/gif" or "image/webp"; none for any other format.
std::optional<std::string_view> image_media_type(ImageFormat format);

// Width and height read from the header by the format's own library; the pixels are never
// decoded. Only the four accepted formats can be read. A header the library cannot read gives
// the library's error.
Result<ImageSize> read_image_size(ImageFormat format, std::string_view bytes);

// "GIF: " and giflib's text for one of its error codes, or our own text for a code giflib has
// none for (it fails on some frames without setting a code at all).
std::string gif_error_text(int code);

// Each side from 1 to kMaxImageSide pixels and at most kMaxImagePixels in all.
bool within_image_limits(ImageSize size);
// "Görsel çözünürlüğü sınırı aşıldı." for a size beyond the limits.
Status check_image_resolution(ImageSize size);

// A check of a downloaded picture: given the normalised declared content type and the body, it
// gives the media type to keep, or the reason for refusing the picture.
using ImageCheck = Result<std::string> (*)(std::string_view content_type, std::string_view body);

// The body must be at most 8 MiB, really be a PNG, JPEG, GIF or WebP picture of the declared
// type, and have a resolution within the limits. Gives the declared type.
Result<std::string> check_image(std::string_view content_type, std::string_view body);

// The declared type is ignored: the format found in the body decides, and the body is then
// checked as by check_image with that format's media type. Gives that media type.
Result<std::string> check_sniffed_image(std::string_view content_type, std::string_view body);

}  // namespace zenvar

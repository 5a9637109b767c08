#pragma once

// Pictures as 8-bit RGBA pixels: decoding the four accepted formats (only after their header has
// shown a size within the image limits), Lanczos scaling and PNG encoding.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"

namespace zenvar {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel
};

// A PNG, JPEG, WebP or GIF picture (its first frame), recognised from its bytes. The header's
// size is checked against the image limits before a single pixel is decoded.
Result<RgbaImage> decode_image(std::string_view bytes);

// The picture scaled to exactly width × height with the Lanczos filter of window 3.
RgbaImage resize_lanczos3(const RgbaImage& image, std::uint32_t width, std::uint32_t height);

// The rectangle of the picture at (x, y) of the given size; it must lie inside the picture.
RgbaImage crop(const RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);

// An 8-bit RGBA PNG file.
Result<std::string> encode_png(const RgbaImage& image);

}  // namespace zenvar

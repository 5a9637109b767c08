#pragma once

// Remote pictures as the game shows them: decoded (PNG, JPEG, GIF or WebP, the format taken from
// the bytes), scaled to fit a square with their aspect ratio kept, and encoded as PNG.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"

namespace zenvar {

struct RgbaPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // 4 bytes a pixel, rows top to bottom
};

Result<RgbaPicture> decode_picture(std::string_view bytes);
// Fits the picture into side × side (small pictures are enlarged too); each new side is rounded
// and at least 1. Area-averaging.
RgbaPicture scale_to_fit(const RgbaPicture& picture, std::uint32_t side);
Result<std::string> encode_png(const RgbaPicture& picture);

// decode_picture, scale_to_fit and encode_png in turn.
Result<std::string> picture_for_game(std::string_view bytes, std::uint32_t side);

}  // namespace zenvar

#pragma once

// Remote pictures as the game shows them: decoded (PNG, JPEG, GIF or WebP, the format taken from
// the bytes), scaled to fit a square with their aspect ratio kept, and encoded as PNG.

#include <cstdint>
#include <string>
#include <string_view>

#include "community/image_pixels.h"
#include "foundation/error.h"

namespace zenvar {

// Fits the picture into side × side (small pictures are enlarged too); each new side is rounded
// and at least 1. Area-averaging.
RgbaImage scale_to_fit(const RgbaImage& picture, std::uint32_t side);

// Decoded, scaled to fit and encoded as PNG in turn; a picture that cannot be decoded fails
// with "Görsel çözülemedi: " and the decoder's complaint.
Result<std::string> picture_for_game(std::string_view bytes, std::uint32_t side);

}  // namespace zenvar

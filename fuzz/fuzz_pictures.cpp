// Pictures from outside (the bridge's picture route, the news thumbnails) through the one decode
// path they share: the format recognised from the bytes, the header checked, then the pixels.
// A picture that decodes must have exactly the pixels its size says.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "community/image_pixels.h"
#include "foundation/image_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto picture = zenvar::decode_image(bytes);
  if (picture) {
    if (!zenvar::within_image_limits({picture->width, picture->height})) __builtin_trap();
    if (picture->pixels.size() != std::size_t{picture->width} * picture->height * 4) __builtin_trap();
  } else if (picture.error().text().empty()) {
    __builtin_trap();
  }
  return 0;
}

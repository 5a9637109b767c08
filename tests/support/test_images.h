#pragma once

#include <cstdint>
#include <string>

namespace zenvar::testing {

// How a test PNG stores its pixels: one-bit grey keeps large pictures small and quick to write.
enum class PngPixels { Grey1, Grey8, Rgb8 };

// A real PNG file written by libpng, with a simple pattern.
std::string encode_png(std::uint32_t width, std::uint32_t height, PngPixels pixels = PngPixels::Grey1,
                       bool interlaced = false);

}  // namespace zenvar::testing

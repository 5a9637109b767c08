#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zenvar::testing {

// How a test PNG stores its pixels: one-bit grey keeps large pictures small and quick to write.
enum class PngPixels { Grey1, Grey8, Rgb8 };

// A real PNG file written by libpng, with a simple pattern.
std::string encode_png(std::uint32_t width, std::uint32_t height, PngPixels pixels = PngPixels::Grey1,
                       bool interlaced = false);

// The place and size of one frame of a GIF, as its image descriptor states them.
struct GifFrame {
  std::uint16_t left = 0;
  std::uint16_t top = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

// A GIF of a two-colour canvas whose frames are described as given, each followed by eight bytes
// of picture data, far fewer than its size needs: a canvas of 16 × 16 with one 65,535 × 65,535
// frame is 41 bytes.
std::string gif_describing(std::uint16_t width, std::uint16_t height, const std::vector<GifFrame>& frames);

}  // namespace zenvar::testing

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

// A PNG whose header claims the given size; its pixels are never there.
std::string png_claiming(std::uint32_t width, std::uint32_t height);

// A real GIF written by giflib: `frames` frames covering the canvas, each in 256 greys, the grey
// of pixel (x, y) in frame f being gif_grey(x, y, f); rows interlaced when asked.
std::string encode_gif(std::uint16_t width, std::uint16_t height, int frames = 1, bool interlaced = false);
inline std::uint8_t gif_grey(std::uint32_t x, std::uint32_t y, int frame) {
  return static_cast<std::uint8_t>(x * 7 + y * 13 + static_cast<std::uint32_t>(frame) * 31);
}

// How a test JPEG is stored: in one scan, progressively as libjpeg does by default (six scans for
// grey), or with a scan for the DC coefficients and two for each AC coefficient, its high bits
// and then its last bit (127 scans).
enum class JpegScans { One, Progressive, EveryCoefficient };
// A plain grey JPEG of low quality, quick to write at any size.
std::string encode_jpeg(std::uint32_t width, std::uint32_t height, JpegScans scans = JpegScans::One);

// A plain WebP written by libwebp with its fastest, smallest settings.
std::string encode_webp(std::uint32_t width, std::uint32_t height);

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

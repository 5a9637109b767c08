/*
 * Turns the bytes of a picture into a PNG that fits a square. picture_for_game decodes, scales and
 * encodes, stopping at the first step that fails. scale_to_fit shrinks or enlarges in two passes,
 * one per axis, both using the weights that area_spans works out.
 */
#include "zclient/game_picture.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace zenvar {
namespace {

// Weights of the source pixels that cover each destination pixel along one axis.
struct Span {
  std::uint32_t first = 0;
  std::vector<double> weights;
};

// Each destination pixel covers `scale` source pixels, and a source pixel weighs as much as the
// share of that stretch it fills, so the weights add up to 1. From 3 to 2 the scale is 1.5: pixel
// 0 takes 2/3 of source 0 and 1/3 of source 1, pixel 1 takes 1/3 of source 1 and 2/3 of source 2.
std::vector<Span> area_spans(std::uint32_t from, std::uint32_t to) {
  std::vector<Span> spans(to);
  const double scale = double(from) / double(to);
  for (std::uint32_t i = 0; i < to; ++i) {
    const double start = i * scale;
    const double end = (i + 1) * scale;
    const auto first = static_cast<std::uint32_t>(std::floor(start));
    // Rounding can push `end` slightly past the last source pixel; the limit keeps the indexes
    // inside the picture.
    const auto last = std::min(from, static_cast<std::uint32_t>(std::ceil(end)));
    spans[i].first = first;
    for (std::uint32_t s = first; s < last; ++s) {
      spans[i].weights.push_back((std::min(end, s + 1.0) - std::max(start, double(s))) / scale);
    }
  }
  return spans;
}

}  // namespace

RgbaImage scale_to_fit(const RgbaImage& picture, std::uint32_t side) {
  // The smaller ratio wins, so the longer side fills the square: 400 × 100 into 64 gives 0.16,
  // hence 64 × 16. Width and height must not be zero, as both are divisors.
  const double factor = std::min(double(side) / picture.width, double(side) / picture.height);
  const auto width = std::max<std::uint32_t>(1, std::uint32_t(std::lround(picture.width * factor)));
  const auto height = std::max<std::uint32_t>(1, std::uint32_t(std::lround(picture.height * factor)));
  const auto columns = area_spans(picture.width, width);
  const auto rows = area_spans(picture.height, height);
  // Rows first, into a buffer of the new height, then columns.
  std::vector<double> tall(std::size_t{picture.width} * height * 4, 0.0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::size_t k = 0; k < rows[y].weights.size(); ++k) {
      const std::uint8_t* source = &picture.pixels[std::size_t{rows[y].first + k} * picture.width * 4];
      double* target = &tall[std::size_t{y} * picture.width * 4];
      for (std::size_t i = 0; i < std::size_t{picture.width} * 4; ++i) target[i] += source[i] * rows[y].weights[k];
    }
  }
  RgbaImage scaled{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int channel = 0; channel < 4; ++channel) {
        double sum = 0;
        for (std::size_t k = 0; k < columns[x].weights.size(); ++k) {
          sum += tall[(std::size_t{y} * picture.width + columns[x].first + k) * 4 + channel] * columns[x].weights[k];
        }
        // Values stay in double through both passes and are rounded once, here, so the first pass
        // adds no rounding error of its own.
        scaled.pixels[(std::size_t{y} * width + x) * 4 + channel] =
            static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
      }
    }
  }
  return scaled;
}

Result<std::string> picture_for_game(std::string_view bytes, std::uint32_t side) {
  auto picture = decode_image(bytes);
  if (!picture) return fail(fmt::format("Görsel çözülemedi: {}", picture.error().text()));
  auto png = encode_png(scale_to_fit(*picture, side));
  if (!png) return fail(fmt::format("PNG yazılamadı: {}", png.error().text()));
  return png;
}

}  // namespace zenvar

#include "support/test_images.h"

#include <png.h>

#include <vector>

namespace zenvar::testing {

std::string encode_png(std::uint32_t width, std::uint32_t height, PngPixels pixels, bool interlaced) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp writer, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(writer))->append(reinterpret_cast<const char*>(data), length);
      },
      [](png_structp) {});
  const int depth = pixels == PngPixels::Grey1 ? 1 : 8;
  const int colour = pixels == PngPixels::Rgb8 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, info, width, height, depth, colour, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t row_bytes = pixels == PngPixels::Grey1   ? (width + 7) / 8
                                : pixels == PngPixels::Grey8 ? width
                                                             : static_cast<std::size_t>(width) * 3;
  std::vector<png_byte> row(row_bytes);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<png_byte>((x + y) % 251);
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace zenvar::testing

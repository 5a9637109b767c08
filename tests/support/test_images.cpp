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

namespace {

void append_little_endian(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>(value >> 8));
}

}  // namespace

std::string gif_describing(std::uint16_t width, std::uint16_t height, const std::vector<GifFrame>& frames) {
  std::string out = "GIF89a";
  append_little_endian(out, width);
  append_little_endian(out, height);
  out += std::string("\x80\x00\x00", 3);                  // a global table of two colours
  out += std::string("\x00\x00\x00\xff\xff\xff", 6);  // black, white
  for (const GifFrame& frame : frames) {
    out.push_back(',');
    append_little_endian(out, frame.left);
    append_little_endian(out, frame.top);
    append_little_endian(out, frame.width);
    append_little_endian(out, frame.height);
    out.push_back('\0');                                                       // no local table
    out += std::string("\x02\x08\x84\x8f\xa9\xcb\xed\x0f\xa3\x9c\x00", 11);  // code size 2, one block
  }
  out.push_back(';');
  return out;
}

}  // namespace zenvar::testing

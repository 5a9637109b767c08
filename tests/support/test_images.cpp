/*
 * Produces test pictures as byte strings in memory: PNG, GIF, JPEG and WebP through their
 * libraries, and two kinds whose headers claim more than their data holds. png_claiming patches a
 * small file from encode_png, while gif_describing writes its bytes without giflib. A caller
 * varies the size, the row order and the number of scans or frames; the pixels are only simple
 * filler.
 */
#include "support/test_images.h"

#include <gif_lib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace zenvar::testing {

std::string encode_png(std::uint32_t width, std::uint32_t height, PngPixels pixels, bool interlaced) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng passes the string's address back through png_get_io_ptr. The empty flush is needed:
  // with a null one libpng would use its default, which treats that pointer as a FILE.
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
  // One-bit pixels are packed eight to a byte, rounded up: a width of 9 takes (9 + 7) / 8 = 2
  // bytes, against 9 for Grey8 and 27 for Rgb8.
  const std::size_t row_bytes = pixels == PngPixels::Grey1   ? (width + 7) / 8
                                : pixels == PngPixels::Grey8 ? width
                                                             : static_cast<std::size_t>(width) * 3;
  std::vector<png_byte> row(row_bytes);
  // Adam7 has 7 passes, no interlacing has 1. Every pass is given all the full rows and libpng
  // picks the pixels it needs, so a row must have the same content in each pass.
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

// Only the header claims the new size; the compressed data stays that of 8 by 8 pixels. After the
// 8-byte signature and the chunk's length and type, the width is at 16 and the height at 20.
std::string png_claiming(std::uint32_t width, std::uint32_t height) {
  std::string png = encode_png(8, 8);
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    // Highest byte first, as PNG stores numbers: 256 becomes 0, 0, 1, 0.
    for (int index = 0; index < 4; ++index) png[at + index] = static_cast<char>(value >> (24 - 8 * index));
  };
  put32(16, width);
  put32(20, height);
  // The checksum covers the 4-byte type and 13 bytes of data, 17 from offset 12. Without a new
  // one, a decoder would reject the header as damaged before looking at the size.
  put32(29, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
  return png;
}

std::string encode_gif(std::uint16_t width, std::uint16_t height, int frames, bool interlaced) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out,
                              [](GifFileType* file, const GifByteType* data, int length) {
                                static_cast<std::string*>(file->UserData)->append(reinterpret_cast<const char*>(data),
                                                                                 static_cast<std::size_t>(length));
                                // giflib takes a count lower than `length` as a failed write.
                                return length;
                              },
                              &error);
  GifColorType greys[256];
  for (int index = 0; index < 256; ++index) {
    // Each index maps to the grey of the same value, so the number written for a pixel is also its
    // brightness.
    greys[index] = {static_cast<GifByteType>(index), static_cast<GifByteType>(index), static_cast<GifByteType>(index)};
  }
  ColorMapObject* palette = GifMakeMapObject(256, greys);
  // Must come before the screen description, which writes the version into the file's first bytes.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, palette);
  std::vector<std::uint16_t> rows;
  // giflib writes lines in the order given, so the caller has to interlace. A height of 10 gives
  // rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9; without interlacing the first round takes all rows in order
  // and stops.
  for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
    for (int y = interlaced ? first : 0; y < height; y += interlaced ? step : 1) rows.push_back(static_cast<std::uint16_t>(y));
    if (!interlaced) break;
  }
  std::vector<GifPixelType> line(width);
  for (int frame = 0; frame < frames; ++frame) {
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    for (const std::uint16_t y : rows) {
      for (std::uint16_t x = 0; x < width; ++x) line[x] = gif_grey(x, y, frame);
      EGifPutLine(gif, line.data(), width);
    }
  }
  GifFreeMapObject(palette);
  // Closing writes the trailer and frees `gif`, so `out` is complete only after this.
  if (EGifCloseFile(gif, &error) != GIF_OK) throw std::runtime_error("the test GIF could not be written");
  return out;
}

std::string encode_jpeg(std::uint32_t width, std::uint32_t height, JpegScans scans) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // Given a null buffer, jpeg_mem_dest allocates one with malloc, hence std::free below. The
  // pointer and size are final only after jpeg_finish_compress.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  // Needs the colour space set above, and clears any scan script, so the quality and the scans are
  // chosen after it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 10, TRUE);
  std::vector<jpeg_scan_info> script;
  if (scans == JpegScans::Progressive) jpeg_simple_progression(&info);
  // One scan for the DC coefficient, then two for each of the 63 others: the first leaves out the
  // lowest bit, the second adds it. That makes 1 + 63 * 2 = 127 scans. `info` only points to the
  // script, which must outlive the compression.
  if (scans == JpegScans::EveryCoefficient) {
    script.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, 0, 0, 0, 0});
    for (int coefficient = 1; coefficient < 64; ++coefficient) {
      script.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, coefficient, coefficient, 0, 1});
      script.push_back(jpeg_scan_info{1, {0, 0, 0, 0}, coefficient, coefficient, 1, 0});
    }
    info.scan_info = script.data();
    info.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&info, TRUE);
  // Uniform mid-grey becomes zero after JPEG's level shift, so even large pictures compress to
  // little. The same row serves every line.
  std::vector<JSAMPLE> row(width, 128);
  JSAMPROW rows[] = {row.data()};
  while (info.next_scanline < height) jpeg_write_scanlines(&info, rows, 1);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

std::string encode_webp(std::uint32_t width, std::uint32_t height) {
  WebPConfig config;
  WebPConfigInit(&config);
  config.method = 0;
  config.quality = 0;
  WebPPicture picture;
  WebPPictureInit(&picture);
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  WebPPictureAlloc(&picture);
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  // WebP holds at most 16383 pixels a side; a larger picture fails here, and the throw waits until
  // both buffers are freed.
  const bool encoded = WebPEncode(&config, &picture) != 0;
  std::string out(reinterpret_cast<const char*>(writer.mem), writer.size);
  WebPPictureFree(&picture);
  WebPMemoryWriterClear(&writer);
  if (!encoded) throw std::runtime_error("the test WebP could not be written");
  return out;
}

namespace {

// Lowest byte first, as GIF stores numbers: 300 (0x012c) becomes 2c 01.
void append_little_endian(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>(value >> 8));
}

}  // namespace

// Every frame carries the same 11 bytes of data whatever size it declares, so with its 10-byte
// descriptor it costs 21 bytes: 1000 frames of 65535 by 65535 take about 21 kB.
std::string gif_describing(std::uint16_t width, std::uint16_t height, const std::vector<GifFrame>& frames) {
  std::string out = "GIF89a";
  append_little_endian(out, width);
  append_little_endian(out, height);
  // The explicit lengths here and below are needed because the bytes include zeros, at which a
  // plain literal would be cut off.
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

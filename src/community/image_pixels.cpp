/*
 * Turns PNG, JPEG, WebP or GIF bytes into RGBA pixels, and scales, cuts and re-encodes such
 * pixels. Decoding sniffs the format first and hands the bytes to that format's library; each
 * decoder then checks the size its library reports before it allocates the picture. Library errors
 * come back as results, which for libjpeg means a jump out of its callbacks. Scaling runs one
 * filter twice, across and then down, on float samples.
 */
#include "community/image_pixels.h"

#include <gif_lib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>

#include <jpeglib.h>
#include <jerror.h>

#include "foundation/image_check.h"

namespace zenvar {
namespace {

const auto* byte_pointer(std::string_view bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }

// Reads in libpng's two steps: the first parses the header and leaves state in `image`, the second
// decodes and releases it. A return between the two has to free that state itself.
Result<RgbaImage> decode_png(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    return fail(std::string("PNG: ") + image.message);
  }
  // libpng keeps its own limits (sides, chunk sizes) while it reads; the pixels get memory only
  // for a size within ours.
  if (Status fits = check_image_resolution({image.width, image.height}); !fits) {
    png_image_free(&image);
    return std::unexpected(std::move(fits.error()));
  }
  // Has to be set before PNG_IMAGE_SIZE, which derives the buffer's size from it: at four bytes a
  // pixel, 640 × 360 needs 921,600.
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) {
    const std::string message = image.message;
    png_image_free(&image);
    return fail("PNG: " + message);
  }
  return out;
}

// A progressive JPEG is decoded scan by scan over the whole picture. Encoders write about ten
// scans; a small file can hold thousands, each costing a pass over every block.
constexpr int kMaxJpegScans = 100;

struct JpegFailure {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is a pointer to the whole
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];  // libjpeg's
  bool too_many_scans;
};

// Replaces libjpeg's default handler, which would end the process. The text is formatted before
// the jump, since read_jpeg destroys the decoder after it.
[[noreturn]] void on_jpeg_error(j_common_ptr info) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  info->err->format_message(info, failure->message);
  std::longjmp(failure->jump, 1);
}

// A file that ends early would be finished in grey; it is refused instead. Other warnings (stray
// bytes between markers and the like) leave a usable picture.
void on_jpeg_message(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) on_jpeg_error(info);
}

// Called repeatedly while libjpeg decodes, so the limit acts during the work: scan 100 passes,
// scan 101 jumps out. The flag tells decode_jpeg why, as no message was formatted.
void on_jpeg_progress(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    failure->too_many_scans = true;
    std::longjmp(failure->jump, 1);
  }
}

enum class JpegOutcome { Decoded, Failed, TooLarge };

// Only plain data crosses the jump: the pixels go into memory made before it.
JpegOutcome read_jpeg(const unsigned char* data, std::size_t size, JpegFailure* failure, RgbaImage* out) {
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&failure->manager);
  failure->manager.error_exit = on_jpeg_error;
  failure->manager.emit_message = on_jpeg_message;
  failure->progress.progress_monitor = on_jpeg_progress;
  // The jump target has to stand before the first call that can fail. setjmp returns 0 when set
  // and 1 when on_jpeg_error or on_jpeg_progress jumps back.
  if (setjmp(failure->jump) != 0) {
    jpeg_destroy_decompress(&info);
    return JpegOutcome::Failed;
  }
  jpeg_create_decompress(&info);
  // Creating the decoder clears info.progress and makes info.mem, so the monitor and the memory
  // limit can be set only now.
  info.progress = &failure->progress;
  info.mem->max_memory_to_use = static_cast<long>(kMaxImageDecoderMemory);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!within_image_limits({info.image_width, info.image_height})) {
    out->width = info.image_width;
    out->height = info.image_height;
    jpeg_destroy_decompress(&info);
    return JpegOutcome::TooLarge;
  }
  // Reading the header picks a default colour space, so this choice has to come after it.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  out->width = info.output_width;
  out->height = info.output_height;
  out->pixels.assign(std::size_t{out->width} * out->height * 4, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out->pixels.data() + std::size_t{info.output_scanline} * out->width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return JpegOutcome::Decoded;
}

Result<RgbaImage> decode_jpeg(std::string_view bytes) {
  JpegFailure failure{};
  RgbaImage out;
  switch (read_jpeg(byte_pointer(bytes), bytes.size(), &failure, &out)) {
    case JpegOutcome::Decoded:
      return out;
    case JpegOutcome::TooLarge:
      // Builds the error by checking the stored size again. This needs check_image_resolution to
      // refuse every size that within_image_limits refuses, because error() is read without a
      // test.
      return std::unexpected(check_image_resolution({out.width, out.height}).error());
    case JpegOutcome::Failed:
      break;
  }
  if (failure.too_many_scans) return fail("JPEG görselinde çok fazla tarama var.");
  return fail(std::string("JPEG: ") + failure.message);
}

Result<RgbaImage> decode_webp(std::string_view bytes) {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) return fail("WebP görseli çözülemedi.");
  if (WebPGetFeatures(byte_pointer(bytes), bytes.size(), &config.input) != VP8_STATUS_OK) {
    return fail("WebP görseli çözülemedi.");
  }
  const ImageSize size{static_cast<std::uint32_t>(config.input.width), static_cast<std::uint32_t>(config.input.height)};
  if (Status fits = check_image_resolution(size); !fits) return std::unexpected(std::move(fits.error()));
  // Decoded straight into the picture's own memory.
  RgbaImage out{size.width, size.height, std::vector<std::uint8_t>(std::size_t{size.width} * size.height * 4)};
  config.output.colorspace = MODE_RGBA;
  // libwebp writes into out.pixels without owning it, so WebPFreeDecBuffer leaves it alone. Stride
  // and size are in bytes: a 640-pixel row is 2,560.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = out.pixels.data();
  config.output.u.RGBA.stride = static_cast<int>(size.width * 4);
  config.output.u.RGBA.size = out.pixels.size();
  const VP8StatusCode status = WebPDecode(byte_pointer(bytes), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return fail("WebP görseli çözülemedi.");
  return out;
}

struct GifSource {
  std::string_view bytes;
  std::size_t offset = 0;
};

// Gives at most what is left: asked for 255 bytes with 10 remaining, it copies 10 and returns 10.
// giflib takes a short count as a read error, which is how a truncated file fails.
int read_gif_bytes(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), source->bytes.size() - source->offset);
  std::memcpy(out, source->bytes.data() + source->offset, count);
  source->offset += count;
  return static_cast<int>(count);
}

using GifFile = std::unique_ptr<GifFileType, void (*)(GifFileType*)>;

// Skips the extensions before the first frame, keeping what its graphic control block says.
Status read_to_first_frame(GifFileType* gif, GraphicsControlBlock& control) {
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return fail(gif_error_text(gif->Error));
    if (record == IMAGE_DESC_RECORD_TYPE) return {};
    if (record != EXTENSION_RECORD_TYPE) return fail(gif_error_text(D_GIF_ERR_NO_IMAG_DSCR));
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return fail(gif_error_text(gif->Error));
    // A giflib block starts with its own length, so the data begins at block + 1.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) DGifExtensionToGCB(block[0], block + 1, &control);
    // The remaining sub-blocks have to be read up to the null that ends the extension; otherwise
    // the next record type would be read from the middle of it.
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return fail(gif_error_text(gif->Error));
    }
  }
}

// Only the first frame is ever shown, so only it is read: its place is checked against the
// canvas, which is within the image limits, before a pixel of it is decoded, and the file is
// not read past it.
Result<RgbaImage> decode_gif(std::string_view bytes) {
  GifSource source{bytes};
  int error = 0;
  GifFile gif(DGifOpen(&source, read_gif_bytes, &error), [](GifFileType* file) {
    int ignored = 0;
    DGifCloseFile(file, &ignored);
  });
  if (gif == nullptr) return fail(gif_error_text(error));
  const ImageSize canvas{static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight)};
  if (Status fits = check_image_resolution(canvas); !fits) return std::unexpected(std::move(fits.error()));
  GraphicsControlBlock control{};
  // Set by hand because a zeroed block would make colour 0 transparent in a file with no graphic
  // control block.
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  if (Status found = read_to_first_frame(gif.get(), control); !found) return std::unexpected(std::move(found.error()));
  if (DGifGetImageHeader(gif.get()) == GIF_ERROR) return fail(gif_error_text(gif->Error));
  const GifImageDesc& place = gif->Image;
  // The sums are made in 64 bits and cannot wrap. On a canvas 100 wide, a frame at 60 with width
  // 50 reaches 110 and is refused, which keeps the row writes below inside out.pixels.
  if (place.Left < 0 || place.Top < 0 || place.Width < 0 || place.Height < 0 ||
      std::uint64_t(place.Left) + std::uint64_t(place.Width) > canvas.width ||
      std::uint64_t(place.Top) + std::uint64_t(place.Height) > canvas.height) {
    return fail("GIF karesi görselin sınırlarını aşıyor.");
  }
  const ColorMapObject* colours = place.ColorMap != nullptr ? place.ColorMap : gif->SColorMap;
  if (colours == nullptr) return fail("GIF: renk tablosu yok");

  // Starts as all zeros, fully transparent, and pixels that are not written stay so: those outside
  // the frame, of the transparent colour, or with an index past the colour table.
  RgbaImage out{canvas.width, canvas.height, std::vector<std::uint8_t>(std::size_t{canvas.width} * canvas.height * 4)};
  std::vector<GifPixelType> line(static_cast<std::size_t>(place.Width));
  // An interlaced frame stores every eighth row from row 0, then from row 4, every fourth from
  // row 2 and every second from row 1.
  constexpr int kFirstRows[] = {0, 4, 2, 1};
  constexpr int kRowSteps[] = {8, 8, 4, 2};
  const int passes = place.Interlace ? 4 : 1;
  // Lines come out of the decoder in file order, so the passes have to follow it. Ten interlaced
  // rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. A frame of width 0 leaves the
  // canvas transparent.
  for (int pass = 0; pass < passes && place.Width > 0; ++pass) {
    const int step = place.Interlace ? kRowSteps[pass] : 1;
    for (int y = place.Interlace ? kFirstRows[pass] : 0; y < place.Height; y += step) {
      if (DGifGetLine(gif.get(), line.data(), place.Width) == GIF_ERROR) return fail(gif_error_text(gif->Error));
      std::uint8_t* row = &out.pixels[(std::size_t(place.Top + y) * out.width + std::size_t(place.Left)) * 4];
      for (int x = 0; x < place.Width; ++x) {
        const int index = line[static_cast<std::size_t>(x)];
        if (index == control.TransparentColor || index >= colours->ColorCount) continue;
        std::uint8_t* pixel = row + std::size_t(x) * 4;
        pixel[0] = colours->Colors[index].Red;
        pixel[1] = colours->Colors[index].Green;
        pixel[2] = colours->Colors[index].Blue;
        pixel[3] = 255;
      }
    }
  }
  return out;
}

// sinc(x) · sinc(x/3), with both divisions folded into one. At 0 that would be 0/0, so its limit 1
// is returned; at 1.5 it gives about -0.135, and such negative weights can push a sample outside 0
// to 255.
double lanczos3(double x) {
  if (x == 0.0) return 1.0;
  if (x <= -3.0 || x >= 3.0) return 0.0;
  const double pi_x = std::numbers::pi * x;
  return 3.0 * std::sin(pi_x) * std::sin(pi_x / 3.0) / (pi_x * pi_x);
}

// One pass of separable resampling along one axis: `count` lines of `from` samples each become
// lines of `to` samples. `stride_in`/`stride_out` step between samples, `line_in`/`line_out`
// between lines (in pixels).
void resample_axis(const float* in, float* out, std::uint32_t from, std::uint32_t to, std::uint32_t count,
                   std::size_t sample_in, std::size_t line_in, std::size_t sample_out, std::size_t line_out) {
  // When shrinking, the filter is stretched by the scale so that no source sample is passed over;
  // when enlarging it keeps radius 3. Going from 1280 to 640 gives scale 2, support 6 and
  // filter_scale 0.5; target 0 has its centre at 1.0 and reads samples 0 to 7.
  const double scale = static_cast<double>(from) / to;
  const double support = 3.0 * std::max(scale, 1.0);
  const double filter_scale = 1.0 / std::max(scale, 1.0);
  std::vector<double> weights;
  for (std::uint32_t target = 0; target < to; ++target) {
    const double centre = (target + 0.5) * scale;
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support)));
    // `from` has to be at least 1: from - 1 is unsigned and would wrap at 0, letting the window
    // run past the line.
    const auto last = static_cast<std::int64_t>(std::min<double>(from - 1, std::ceil(centre + support)));
    weights.clear();
    double total = 0.0;
    for (std::int64_t source = first; source <= last; ++source) {
      const double weight = lanczos3((source + 0.5 - centre) * filter_scale);
      weights.push_back(weight);
      total += weight;
    }
    // Dividing by the total keeps the brightness even where the window is cut off at an edge; this
    // line guards that division.
    if (total == 0.0) total = 1.0;
    for (std::uint32_t line = 0; line < count; ++line) {
      double sums[4] = {0, 0, 0, 0};
      for (std::int64_t source = first; source <= last; ++source) {
        const float* pixel = in + (line * line_in + source * sample_in) * 4;
        const double weight = weights[static_cast<std::size_t>(source - first)];
        for (int channel = 0; channel < 4; ++channel) sums[channel] += pixel[channel] * weight;
      }
      float* target_pixel = out + (line * line_out + target * sample_out) * 4;
      for (int channel = 0; channel < 4; ++channel) target_pixel[channel] = static_cast<float>(sums[channel] / total);
    }
  }
}

}  // namespace

Result<RgbaImage> decode_image(std::string_view bytes) {
  // The format from the content, the size from the header, both within the image limits.
  auto checked = check_sniffed_image({}, bytes);
  if (!checked) return std::unexpected(checked.error());
  if (*checked == "image/png") return decode_png(bytes);
  if (*checked == "image/jpeg") return decode_jpeg(bytes);
  if (*checked == "image/webp") return decode_webp(bytes);
  // Whatever remains is taken as GIF, so a format newly accepted by check_sniffed_image needs its
  // own branch above.
  return decode_gif(bytes);
}

RgbaImage resize_lanczos3(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
  const std::vector<float> source(image.pixels.begin(), image.pixels.end());
  // Across first (every source row), then down (every new column).
  std::vector<float> across(std::size_t{width} * image.height * 4);
  resample_axis(source.data(), across.data(), image.width, width, image.height, 1, image.width, 1, width);
  std::vector<float> down(std::size_t{width} * height * 4);
  // Here a line is a column: its samples lie `width` pixels apart and neighbouring columns 1
  // apart, the reverse of the first pass.
  resample_axis(across.data(), down.data(), image.height, height, width, width, 1, width, 1);
  RgbaImage out{width, height, std::vector<std::uint8_t>(down.size())};
  // Rounding and clamping happen once, after both passes. The filter can overshoot, so -6.2
  // becomes 0 and 261.4 becomes 255.
  std::ranges::transform(down, out.pixels.begin(),
                         [](float value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); });
  return out;
}

RgbaImage crop(const RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t row = 0; row < height; ++row) {
    const auto* from = &image.pixels[(std::size_t(y + row) * image.width + x) * 4];
    std::copy(from, from + std::size_t{width} * 4, &out.pixels[std::size_t{row} * width * 4]);
  }
  return out;
}

Result<std::string> encode_png(const RgbaImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no memory given, libpng only measures and sets `size`; the second call writes into a
  // buffer that long and sets `size` to the bytes used.
  if (png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr) == 0) {
    return fail(std::string("PNG: ") + png.message);
  }
  std::string encoded(size, '\0');
  if (png_image_write_to_memory(&png, encoded.data(), &size, 0, image.pixels.data(), 0, nullptr) == 0) {
    return fail(std::string("PNG: ") + png.message);
  }
  encoded.resize(size);
  return encoded;
}

}  // namespace zenvar

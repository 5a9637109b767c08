#include "community/image_pixels.h"

#include <gif_lib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <numbers>

#include <jpeglib.h>

#include "foundation/image_check.h"

namespace zenvar {
namespace {

const auto* byte_pointer(std::string_view bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }

Result<RgbaImage> decode_png(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    return fail(std::string("PNG: ") + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) {
    const std::string message = image.message;
    png_image_free(&image);
    return fail("PNG: " + message);
  }
  return out;
}

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void on_jpeg_error(j_common_ptr info) {
  auto* failure = reinterpret_cast<JpegFailure*>(info->err);
  info->err->format_message(info, failure->message);
  std::longjmp(failure->jump, 1);
}

// Only plain data crosses the jump: the image is filled into memory made before it.
bool read_jpeg(const unsigned char* data, std::size_t size, JpegFailure* failure, RgbaImage* out) {
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&failure->manager);
  failure->manager.error_exit = on_jpeg_error;
  if (setjmp(failure->jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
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
  return true;
}

Result<RgbaImage> decode_jpeg(std::string_view bytes) {
  JpegFailure failure{};
  RgbaImage out;
  if (!read_jpeg(byte_pointer(bytes), bytes.size(), &failure, &out)) return fail(std::string("JPEG: ") + failure.message);
  return out;
}

Result<RgbaImage> decode_webp(std::string_view bytes) {
  int width = 0;
  int height = 0;
  std::uint8_t* decoded = WebPDecodeRGBA(byte_pointer(bytes), bytes.size(), &width, &height);
  if (decoded == nullptr) return fail("WebP görseli çözülemedi.");
  RgbaImage out{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                std::vector<std::uint8_t>(decoded, decoded + std::size_t(width) * height * 4)};
  WebPFree(decoded);
  return out;
}

struct GifSource {
  std::string_view bytes;
  std::size_t offset = 0;
};

int read_gif_bytes(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), source->bytes.size() - source->offset);
  std::memcpy(out, source->bytes.data() + source->offset, count);
  source->offset += count;
  return static_cast<int>(count);
}

Result<RgbaImage> decode_gif(std::string_view bytes) {
  GifSource source{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read_gif_bytes, &error);
  if (gif == nullptr) return fail(gif_error_text(error));
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* file) {
    int ignored = 0;
    DGifCloseFile(file, &ignored);
  });
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) return fail(gif_error_text(gif->Error));
  const SavedImage& frame = gif->SavedImages[0];
  const ColorMapObject* colours = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : gif->SColorMap;
  if (colours == nullptr) return fail("GIF: renk tablosu yok");
  GraphicsControlBlock control{};
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(gif, 0, &control);

  RgbaImage out{static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight), {}};
  out.pixels.assign(std::size_t{out.width} * out.height * 4, 0);
  const GifImageDesc& place = frame.ImageDesc;
  for (int y = 0; y < place.Height; ++y) {
    for (int x = 0; x < place.Width; ++x) {
      const int screen_x = place.Left + x;
      const int screen_y = place.Top + y;
      if (screen_x < 0 || screen_y < 0 || screen_x >= gif->SWidth || screen_y >= gif->SHeight) continue;
      const int index = frame.RasterBits[y * place.Width + x];
      if (index == control.TransparentColor || index >= colours->ColorCount) continue;
      std::uint8_t* pixel = &out.pixels[(std::size_t(screen_y) * out.width + screen_x) * 4];
      pixel[0] = colours->Colors[index].Red;
      pixel[1] = colours->Colors[index].Green;
      pixel[2] = colours->Colors[index].Blue;
      pixel[3] = 255;
    }
  }
  return out;
}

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
  const double scale = static_cast<double>(from) / to;
  const double support = 3.0 * std::max(scale, 1.0);
  const double filter_scale = 1.0 / std::max(scale, 1.0);
  std::vector<double> weights;
  for (std::uint32_t target = 0; target < to; ++target) {
    const double centre = (target + 0.5) * scale;
    const auto first = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support)));
    const auto last = static_cast<std::int64_t>(std::min<double>(from - 1, std::ceil(centre + support)));
    weights.clear();
    double total = 0.0;
    for (std::int64_t source = first; source <= last; ++source) {
      const double weight = lanczos3((source + 0.5 - centre) * filter_scale);
      weights.push_back(weight);
      total += weight;
    }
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
  return decode_gif(bytes);
}

RgbaImage resize_lanczos3(const RgbaImage& image, std::uint32_t width, std::uint32_t height) {
  const std::vector<float> source(image.pixels.begin(), image.pixels.end());
  // Across first (every source row), then down (every new column).
  std::vector<float> across(std::size_t{width} * image.height * 4);
  resample_axis(source.data(), across.data(), image.width, width, image.height, 1, image.width, 1, width);
  std::vector<float> down(std::size_t{width} * height * 4);
  resample_axis(across.data(), down.data(), image.height, height, width, width, 1, width, 1);
  RgbaImage out{width, height, std::vector<std::uint8_t>(down.size())};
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

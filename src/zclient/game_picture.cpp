#include "zclient/game_picture.h"

#include <gif_lib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include "foundation/image_check.h"

namespace zenvar {
namespace {

constexpr std::string_view kPictureUnreadable = "Görsel çözülemedi.";

Status check_dimensions(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
      width * height > kMaxImagePixels) {
    return fail(std::string(kPictureUnreadable));
  }
  return {};
}

Result<RgbaPicture> decode_png(std::string_view bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return fail(std::string(kPictureUnreadable), Error(image.message));
  }
  if (Status fits = check_dimensions(image.width, image.height); !fits) {
    png_image_free(&image);
    return std::unexpected(fits.error());
  }
  image.format = PNG_FORMAT_RGBA;
  RgbaPicture picture{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
    return fail(std::string(kPictureUnreadable), Error(image.message));
  }
  return picture;
}

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void on_jpeg_error(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }

// Kept free of objects with destructors: the decoder's errors jump back into it.
bool decode_jpeg_into(std::string_view bytes, RgbaPicture& picture) {
  jpeg_decompress_struct info{};
  JpegFailure failure{};
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = on_jpeg_error;
  if (setjmp(failure.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  if (!check_dimensions(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  picture.width = info.output_width;
  picture.height = info.output_height;
  picture.pixels.resize(std::size_t{picture.width} * picture.height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.pixels.data() + std::size_t{info.output_scanline} * picture.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

Result<RgbaPicture> decode_jpeg(std::string_view bytes) {
  RgbaPicture picture;
  if (!decode_jpeg_into(bytes, picture)) return fail(std::string(kPictureUnreadable));
  return picture;
}

Result<RgbaPicture> decode_webp(std::string_view bytes) {
  int width = 0;
  int height = 0;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (!WebPGetInfo(data, bytes.size(), &width, &height) || !check_dimensions(width, height)) {
    return fail(std::string(kPictureUnreadable));
  }
  std::unique_ptr<std::uint8_t, void (*)(void*)> decoded(WebPDecodeRGBA(data, bytes.size(), &width, &height),
                                                         WebPFree);
  if (!decoded) return fail(std::string(kPictureUnreadable));
  const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
  return RgbaPicture{std::uint32_t(width), std::uint32_t(height),
                     std::vector<std::uint8_t>(decoded.get(), decoded.get() + size)};
}

struct GifSource {
  std::string_view bytes;
  std::size_t offset = 0;
};

int read_gif(GifFileType* file, GifByteType* out, int wanted) {
  auto* source = static_cast<GifSource*>(file->UserData);
  const std::size_t count = std::min<std::size_t>(std::size_t(wanted), source->bytes.size() - source->offset);
  std::memcpy(out, source->bytes.data() + source->offset, count);
  source->offset += count;
  return static_cast<int>(count);
}

// The first frame, drawn on the canvas at its place.
Result<RgbaPicture> decode_gif(std::string_view bytes) {
  GifSource source{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> file(DGifOpen(&source, read_gif, &error), [](GifFileType* f) {
    int ignored = 0;
    DGifCloseFile(f, &ignored);
  });
  if (!file || DGifSlurp(file.get()) != GIF_OK || file->ImageCount < 1) return fail(std::string(kPictureUnreadable));
  if (Status fits = check_dimensions(file->SWidth, file->SHeight); !fits) return std::unexpected(fits.error());
  const SavedImage& frame = file->SavedImages[0];
  const ColorMapObject* colors = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : file->SColorMap;
  if (colors == nullptr) return fail(std::string(kPictureUnreadable));
  GraphicsControlBlock control{};
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  DGifSavedExtensionToGCB(file.get(), 0, &control);
  RgbaPicture picture{std::uint32_t(file->SWidth), std::uint32_t(file->SHeight),
                      std::vector<std::uint8_t>(std::size_t(file->SWidth) * std::size_t(file->SHeight) * 4, 0)};
  const GifImageDesc& place = frame.ImageDesc;
  for (int y = 0; y < place.Height; ++y) {
    for (int x = 0; x < place.Width; ++x) {
      const int cx = place.Left + x;
      const int cy = place.Top + y;
      if (cx < 0 || cy < 0 || cx >= file->SWidth || cy >= file->SHeight) continue;
      const int index = frame.RasterBits[std::size_t(y) * std::size_t(place.Width) + std::size_t(x)];
      if (index == control.TransparentColor || index >= colors->ColorCount) continue;
      const GifColorType color = colors->Colors[index];
      std::uint8_t* pixel = &picture.pixels[(std::size_t(cy) * picture.width + std::size_t(cx)) * 4];
      pixel[0] = color.Red;
      pixel[1] = color.Green;
      pixel[2] = color.Blue;
      pixel[3] = 255;
    }
  }
  return picture;
}

// Weights of the source pixels that cover each destination pixel along one axis.
struct Span {
  std::uint32_t first = 0;
  std::vector<double> weights;
};

std::vector<Span> area_spans(std::uint32_t from, std::uint32_t to) {
  std::vector<Span> spans(to);
  const double scale = double(from) / double(to);
  for (std::uint32_t i = 0; i < to; ++i) {
    const double start = i * scale;
    const double end = (i + 1) * scale;
    const auto first = static_cast<std::uint32_t>(std::floor(start));
    const auto last = std::min(from, static_cast<std::uint32_t>(std::ceil(end)));
    spans[i].first = first;
    for (std::uint32_t s = first; s < last; ++s) {
      spans[i].weights.push_back((std::min(end, s + 1.0) - std::max(start, double(s))) / scale);
    }
  }
  return spans;
}

}  // namespace

Result<RgbaPicture> decode_picture(std::string_view bytes) {
  auto format = detect_image_format(bytes);
  if (!format) return std::unexpected(format.error());
  switch (*format) {
    case ImageFormat::Png:
      return decode_png(bytes);
    case ImageFormat::Jpeg:
      return decode_jpeg(bytes);
    case ImageFormat::Gif:
      return decode_gif(bytes);
    case ImageFormat::WebP:
      return decode_webp(bytes);
    case ImageFormat::Bmp:
      break;
  }
  return fail(std::string(kImageTypeRefused));
}

RgbaPicture scale_to_fit(const RgbaPicture& picture, std::uint32_t side) {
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
  RgbaPicture scaled{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int channel = 0; channel < 4; ++channel) {
        double sum = 0;
        for (std::size_t k = 0; k < columns[x].weights.size(); ++k) {
          sum += tall[(std::size_t{y} * picture.width + columns[x].first + k) * 4 + channel] * columns[x].weights[k];
        }
        scaled.pixels[(std::size_t{y} * width + x) * 4 + channel] =
            static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
      }
    }
  }
  return scaled;
}

Result<std::string> encode_png(const RgbaPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr)) {
    return fail("PNG yazılamadı.", Error(image.message));
  }
  std::string png(size, '\0');
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, picture.pixels.data(), 0, nullptr)) {
    return fail("PNG yazılamadı.", Error(image.message));
  }
  png.resize(size);
  return png;
}

Result<std::string> picture_for_game(std::string_view bytes, std::uint32_t side) {
  auto picture = decode_picture(bytes);
  if (!picture) return std::unexpected(picture.error());
  return encode_png(scale_to_fit(*picture, side));
}

}  // namespace zenvar

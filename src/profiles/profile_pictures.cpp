#include "profiles/profile_pictures.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <fmt/format.h>

#include "foundation/base64.h"
#include "foundation/text.h"

namespace zenvar {
namespace {

constexpr std::size_t kMaxDescriptionCharacters = 300;
constexpr std::string_view kPngDataUrlPrefix = "data:image/png;base64,";
constexpr std::size_t kMaxPictureTextBytes = 7'000'000;
constexpr std::size_t kMaxPictureBytes = 5'242'880;
constexpr png_uint_32 kMaxPictureWidth = 1920;
constexpr png_uint_32 kMaxPictureHeight = 1080;
constexpr std::size_t kMaxDecoderMemory = 33'554'432;
constexpr png_uint_32 kIconSide = 128;

constexpr std::string_view kPictureTooLarge = "Görsel en fazla 5 MB olabilir.";
constexpr std::string_view kNotPngDataUrl = "Görsel PNG olarak hazırlanmalı.";

// Control characters other than the line feed, which a description may hold.
bool has_refused_control_character(std::string_view text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    if (has_control_character(text.substr(start, end - start))) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

// --- PNG decoding ------------------------------------------------------------------------------

// Everything the decoder changes lives here, outside the function that calls setjmp, so that
// nothing it needs after a longjmp has an indeterminate value. libpng reports errors by
// longjmp; the decoding function is plain C-style code holding no C++ object across the jump,
// and the library's message is copied into a fixed buffer.
struct PngDecoding {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  std::size_t offset = 0;
  std::size_t memory_used = 0;  // every allocation of the decoder, its own structures included
  png_bytep row = nullptr;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  char message[256] = {};
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* decoding = static_cast<PngDecoding*>(png_get_io_ptr(png));
  if (length > decoding->size - decoding->offset) png_error(png, "unexpected end of data");
  std::memcpy(out, decoding->data + decoding->offset, length);
  decoding->offset += length;
}

void on_error(png_structp png, png_const_charp message) {
  auto* decoding = static_cast<PngDecoding*>(png_get_error_ptr(png));
  std::snprintf(decoding->message, sizeof decoding->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The decoder's working memory is held to its budget: each block carries its size in front of
// it, so that freeing gives the size back. A refused allocation makes libpng fail with its
// out-of-memory error.
png_voidp counted_malloc(png_structp png, png_alloc_size_t size) {
  auto* decoding = static_cast<PngDecoding*>(png_get_mem_ptr(png));
  if (size > kMaxDecoderMemory - decoding->memory_used) return nullptr;
  auto* block = static_cast<std::max_align_t*>(std::malloc(sizeof(std::max_align_t) + size));
  if (block == nullptr) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size;
  decoding->memory_used += size;
  return block + 1;
}

void counted_free(png_structp png, png_voidp pointer) {
  if (pointer == nullptr) return;
  auto* decoding = static_cast<PngDecoding*>(png_get_mem_ptr(png));
  std::max_align_t* block = static_cast<std::max_align_t*>(pointer) - 1;
  decoding->memory_used -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

// Decodes every row of the image (one row buffer, all interlace passes) and reads on to the
// image end, with the size limit set before the header is read.
bool decode_png(PngDecoding* decoding) {
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, decoding, on_error, on_warning, decoding,
                                             counted_malloc, counted_free);
  if (png == nullptr) {
    std::snprintf(decoding->message, sizeof decoding->message, "%s", "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(decoding->message, sizeof decoding->message, "%s", "out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_free(png, decoding->row);
    decoding->row = nullptr;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, decoding, read_from_memory);
  png_set_user_limits(png, kMaxPictureWidth, kMaxPictureHeight);
  png_read_info(png, info);
  decoding->width = png_get_image_width(png, info);
  decoding->height = png_get_image_height(png, info);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  decoding->row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < decoding->height; ++y) png_read_row(png, decoding->row, nullptr);
  }
  png_read_end(png, nullptr);
  png_free(png, decoding->row);
  decoding->row = nullptr;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct PictureSize {
  std::uint32_t width;
  std::uint32_t height;
};

Result<PictureSize> decode_png_size(std::string_view bytes) {
  PngDecoding decoding;
  decoding.data = reinterpret_cast<const unsigned char*>(bytes.data());
  decoding.size = bytes.size();
  if (!decode_png(&decoding)) return fail(fmt::format("PNG görseli okunamadı: {}", decoding.message));
  return PictureSize{decoding.width, decoding.height};
}

// --- pictures ----------------------------------------------------------------------------------

Status validate_picture(const std::optional<std::string>& picture, std::string_view built_in, bool is_icon) {
  if (!picture || *picture == built_in) return {};
  if (picture->size() > kMaxPictureTextBytes) return fail(std::string(kPictureTooLarge));
  if (!picture->starts_with(kPngDataUrlPrefix)) return fail(std::string(kNotPngDataUrl));
  auto bytes = base64_decode(std::string_view(*picture).substr(kPngDataUrlPrefix.size()));
  if (!bytes) return std::unexpected(bytes.error());
  if (bytes->size() > kMaxPictureBytes) return fail(std::string(kPictureTooLarge));
  auto size = decode_png_size(*bytes);
  if (!size) return std::unexpected(size.error());
  if (is_icon && (size->width != kIconSide || size->height != kIconSide)) return fail("Simge 128×128 olmalı.");
  return {};
}

}  // namespace

Status validate_profile_appearance(const Appearance& appearance) {
  if (count_scalar_values(appearance.description) > kMaxDescriptionCharacters) {
    return fail("Açıklama en fazla 300 karakter olabilir.");
  }
  if (has_refused_control_character(appearance.description)) return fail("Açıklama geçersiz.");
  if (auto icon = validate_picture(appearance.icon, kBuiltInProfileIcon, true); !icon) return icon;
  return validate_picture(appearance.background, kBuiltInProfileBackground, false);
}

Appearance with_default_appearance(Appearance appearance) {
  if (!appearance.icon) appearance.icon = std::string(kBuiltInProfileIcon);
  if (!appearance.background) appearance.background = std::string(kBuiltInProfileBackground);
  return appearance;
}

}  // namespace zenvar

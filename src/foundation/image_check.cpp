/*
 * Vets a picture held in memory without decoding its pixels. The leading bytes decide the format,
 * the matching library reads the width and height from the header, and the limits are applied to
 * that size. check_image runs these steps against a declared media type, while check_sniffed_image
 * supplies the detected type itself and then goes through check_image. PNG and JPEG failures
 * travel by longjmp into a ReaderFailure, which read_image_size turns into an error result.
 */
#include "foundation/image_check.h"

#include <gif_lib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace zenvar {
namespace {

constexpr std::string_view kPictureTooLarge = "Görsel 8 MB sınırını aşıyor.";
constexpr std::string_view kUnrecognised = "Görsel dosyası tanınmadı";
constexpr std::string_view kFormatUnsupported = "Görsel biçimi desteklenmiyor.";
constexpr std::string_view kResolutionExceeded = "Görsel çözünürlüğü sınırı aşıldı.";

// The length test comes first because substr throws when the offset lies past the end. "WEBP" at
// offset 8 therefore needs at least 12 bytes.
bool starts_with_at(std::string_view bytes, std::size_t offset, std::string_view signature) {
  return bytes.size() >= offset + signature.size() && bytes.substr(offset, signature.size()) == signature;
}

const unsigned char* byte_pointer(std::string_view bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

// libpng and libjpeg report errors by longjmp. The functions that call them are plain C-style
// code: only C structs and pointers live across the jump, and the library's message is copied
// into a fixed buffer, so no C++ object is ever skipped over.
constexpr std::size_t kMessageCapacity = 256;
// A message formatted by libjpeg, at most JMSG_LENGTH_MAX bytes with its terminator, thus fits
// uncut.
static_assert(kMessageCapacity >= JMSG_LENGTH_MAX);

struct ReaderFailure {
  char message[kMessageCapacity];
};

// Longer text is cut to 255 characters and a terminator. The "%s" keeps percent signs in a library
// message from being read as format directives.
void copy_message(ReaderFailure* failure, const char* message) {
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
}

// --- PNG ---------------------------------------------------------------------------------------

struct MemorySource {
  const unsigned char* data;
  std::size_t size;
  // Never exceeds `size`, since both read callbacks check or clamp the length before advancing it;
  // their subtraction `size - offset` relies on this and cannot wrap.
  std::size_t offset;
};

void png_read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  // png_error does not return: it ends in png_on_error, which jumps back to read_png_header, so
  // the copy below runs only when enough bytes remain.
  if (length > source->size - source->offset) png_error(png, "unexpected end of data");
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

// libpng requires that its error handler not return. The message is copied before the jump,
// because the landing point destroys the reader.
void png_on_error(png_structp png, png_const_charp message) {
  copy_message(static_cast<ReaderFailure*>(png_get_error_ptr(png)), message);
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void png_on_warning(png_structp, png_const_charp) {}

// Reads the chunks up to the image data (png_read_info); the pixels stay compressed.
bool read_png_header(const unsigned char* data, std::size_t size, ReaderFailure* failure, png_uint_32* width,
                     png_uint_32* height) {
  MemorySource source{data, size, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, failure, png_on_error, png_on_warning);
  if (png == nullptr) {
    copy_message(failure, "out of memory");
    return false;
  }
  // This call reports failure by returning null, so it can run before the jump target below is
  // set.
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    copy_message(failure, "out of memory");
    return false;
  }
  // Returns 0 when first called and 1 when png_on_error jumps here, with the message already in
  // `failure`. `png` and `info` are not changed between this call and any jump, so their values
  // are still defined for the cleanup.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, png_read_from_memory);
  // The resolution limits are ours to apply, with their own message, after the size is read.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// --- JPEG --------------------------------------------------------------------------------------

struct JpegErrorManager {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is a pointer to the whole
  // Kept beside the manager so that jpeg_on_error can reach the jump target from nothing but the
  // libjpeg object it is given.
  std::jmp_buf jump;
  ReaderFailure* failure;
};

// Like the PNG handler, this must not return to the library. `info->err` points at the first
// member of JpegErrorManager, which makes the cast back to the whole struct valid.
void jpeg_on_error(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  copy_message(errors->failure, message);
  std::longjmp(errors->jump, 1);
}

// Takes the place of libjpeg's default output, which writes messages to stderr.
void jpeg_on_message(j_common_ptr) {}

// Reads the markers up to the start of the first scan (jpeg_read_header); no pixel is decoded.
bool read_jpeg_header(const unsigned char* data, std::size_t size, ReaderFailure* failure, JDIMENSION* width,
                      JDIMENSION* height) {
  jpeg_decompress_struct info;
  JpegErrorManager errors;
  // Zeroing leaves the memory manager pointer null, so jpeg_destroy_decompress has nothing to
  // release if creation fails early.
  std::memset(&info, 0, sizeof info);
  // Fills in all the default handlers, so the two overrides must follow it.
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpeg_on_error;
  errors.manager.output_message = jpeg_on_message;
  errors.failure = failure;
  // Set before jpeg_create_decompress, unlike in the PNG reader, because creation itself reports
  // errors through error_exit and needs a valid jump target.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  // TRUE makes a stream that holds only tables and no image an error.
  jpeg_read_header(&info, TRUE);
  *width = info.image_width;
  *height = info.image_height;
  jpeg_destroy_decompress(&info);
  return true;
}

// --- WebP --------------------------------------------------------------------------------------

const char* webp_status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "unsupported feature";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "not enough data";
    default:
      return "header could not be read";
  }
}

Result<ImageSize> read_webp_size(std::string_view bytes) {
  WebPBitstreamFeatures features;
  // Parses only the header fields; the compressed picture is left untouched.
  const VP8StatusCode status = WebPGetFeatures(byte_pointer(bytes), bytes.size(), &features);
  if (status != VP8_STATUS_OK) return fail(std::string("WebP: ") + webp_status_text(status));
  return ImageSize{static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height)};
}

// --- GIF ---------------------------------------------------------------------------------------

int gif_read_from_memory(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<MemorySource*>(gif->UserData);
  // At the end of the data this hands over what is left and returns the short count, which giflib
  // takes as a failed read. The PNG callback raises the error itself instead.
  const std::size_t count = std::min(static_cast<std::size_t>(length), source->size - source->offset);
  std::memcpy(out, source->data + source->offset, count);
  source->offset += count;
  return static_cast<int>(count);
}

// The logical screen size from the screen descriptor (DGifOpen reads nothing further).
Result<ImageSize> read_gif_size(std::string_view bytes) {
  MemorySource source{byte_pointer(bytes), bytes.size(), 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, gif_read_from_memory, &error);
  if (gif == nullptr) return fail(gif_error_text(error));
  // Copied out before DGifCloseFile frees `gif`.
  const ImageSize size{static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight)};
  DGifCloseFile(gif, &error);
  return size;
}

}  // namespace

Result<ImageFormat> detect_image_format(std::string_view bytes) {
  if (starts_with_at(bytes, 0, "\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
  if (starts_with_at(bytes, 0, "\xff\xd8\xff")) return ImageFormat::Jpeg;
  if (starts_with_at(bytes, 0, "GIF87a") || starts_with_at(bytes, 0, "GIF89a")) return ImageFormat::Gif;
  // Bytes 4 to 7 hold the RIFF chunk size, which varies by file, so they are not compared.
  if (starts_with_at(bytes, 0, "RIFF") && starts_with_at(bytes, 8, "WEBP")) return ImageFormat::WebP;
  // BMP is recognised only to be refused: having no media type, it fails in check_image with
  // kImageTypeRefused and in check_sniffed_image with kFormatUnsupported, not as an unknown file.
  if (starts_with_at(bytes, 0, "BM")) return ImageFormat::Bmp;
  return fail("görsel biçimi belirlenemedi");
}

// The product is computed in 64 bits: in 32 bits, 65,536 by 65,536 would wrap to 0 and pass the
// pixel limit. The side checks also refuse a zero width or height.
bool within_image_limits(ImageSize size) {
  return size.width > 0 && size.height > 0 && size.width <= kMaxImageSide && size.height <= kMaxImageSide &&
         std::uint64_t{size.width} * size.height <= kMaxImagePixels;
}

Status check_image_resolution(ImageSize size) {
  if (!within_image_limits(size)) return fail(std::string(kResolutionExceeded));
  return {};
}

std::string gif_error_text(int code) {
  const char* text = GifErrorString(code);
  // giflib returns null for a code it has no text for.
  if (text == nullptr) return "GIF görseli okunamadı.";
  return std::string("GIF: ") + text;
}

std::optional<std::string_view> image_media_type(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return "image/png";
    case ImageFormat::Jpeg:
      return "image/jpeg";
    case ImageFormat::Gif:
      return "image/gif";
    case ImageFormat::WebP:
      return "image/webp";
    case ImageFormat::Bmp:
      break;
  }
  return std::nullopt;
}

Result<ImageSize> read_image_size(ImageFormat format, std::string_view bytes) {
  // Zeroed, so the message is a terminated string even before a reader writes to it. Jumps start
  // and end below this function, so its C++ objects are never skipped.
  ReaderFailure failure{};
  switch (format) {
    case ImageFormat::Png: {
      png_uint_32 width = 0;
      png_uint_32 height = 0;
      if (!read_png_header(byte_pointer(bytes), bytes.size(), &failure, &width, &height)) {
        return fail(std::string("PNG: ") + failure.message);
      }
      return ImageSize{width, height};
    }
    case ImageFormat::Jpeg: {
      JDIMENSION width = 0;
      JDIMENSION height = 0;
      if (!read_jpeg_header(byte_pointer(bytes), bytes.size(), &failure, &width, &height)) {
        return fail(std::string("JPEG: ") + failure.message);
      }
      return ImageSize{width, height};
    }
    case ImageFormat::Gif:
      return read_gif_size(bytes);
    case ImageFormat::WebP:
      return read_webp_size(bytes);
    case ImageFormat::Bmp:
      break;
  }
  return fail("bu görsel biçiminin boyutu okunmuyor");
}

// The cheap checks run first, so no library parses an oversized or mislabelled body. The declared
// type must match the detected one exactly: a JPEG declared as "image/jpg" is refused. On success
// the accepted type is returned.
Result<std::string> check_image(std::string_view content_type, std::string_view body) {
  if (body.size() > kMaxImageBytes) return fail(std::string(kPictureTooLarge));
  auto format = detect_image_format(body);
  if (!format) return fail(std::string(kUnrecognised), std::move(format.error()));
  const auto media_type = image_media_type(*format);
  if (!media_type || *media_type != content_type) return fail(std::string(kImageTypeRefused));
  auto size = read_image_size(*format, body);
  if (!size) return std::unexpected(std::move(size.error()));
  if (Status fits = check_image_resolution(*size); !fits) return std::unexpected(std::move(fits.error()));
  return std::string(content_type);
}

// Ignores the declared type. Since the detected type is what check_image then compares with, that
// comparison holds, and the size and resolution limits still apply. The format is tested before
// the byte limit here, so an oversized body of unknown format reports kUnrecognised rather than
// kPictureTooLarge.
Result<std::string> check_sniffed_image(std::string_view, std::string_view body) {
  auto format = detect_image_format(body);
  if (!format) return fail(std::string(kUnrecognised), std::move(format.error()));
  const auto media_type = image_media_type(*format);
  if (!media_type) return fail(std::string(kFormatUnsupported));
  return check_image(*media_type, body);
}

}  // namespace zenvar

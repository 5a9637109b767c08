#include "foundation/image_check.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>

#include "support/test_images.h"

namespace zenvar {
namespace {

// One-bit grey keeps the large test pictures small and quick to write.
std::string encode_png(std::uint32_t width, std::uint32_t height) { return testing::encode_png(width, height); }

// Real files from the formats' own encoders, plain content: the checks read only headers.
std::string encode_jpeg(std::uint32_t width, std::uint32_t height) { return testing::encode_jpeg(width, height); }

std::string encode_webp(std::uint32_t width, std::uint32_t height) { return testing::encode_webp(width, height); }

// The logical screen has the given size and holds one 1 × 1 frame: the screen's size is the
// picture's size, and writing a frame of millions of pixels would only slow the test.
std::string encode_gif(std::uint32_t width, std::uint32_t height) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* file, const GifByteType* data, int length) {
        static_cast<std::string*>(file->UserData)->append(reinterpret_cast<const char*>(data), length);
        return length;
      },
      &error);
  const GifColorType colors[2] = {{0, 0, 0}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  EGifPutScreenDesc(gif, static_cast<int>(width), static_cast<int>(height), 1, 0, map);
  EGifPutImageDesc(gif, 0, 0, 1, 1, false, nullptr);
  GifPixelType pixel = 0;
  EGifPutLine(gif, &pixel, 1);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// A 1 × 1 24-bit BMP; no encoder library at hand, so assembled by hand.
std::string bmp_file() {
  const unsigned char bytes[] = {
      'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header: size 58, pixels at 54
      40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,  // info header: 1 × 1, 1 plane, 24 bits
      0, 0, 0, 0, 4, 0, 0, 0, 0x13, 0x0b, 0, 0, 0x13, 0x0b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 255, 0};  // one red pixel and its row padding
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

struct Encoder {
  const char* media_type;
  ImageFormat format;
  std::string (*encode)(std::uint32_t width, std::uint32_t height);
};

const Encoder kEncoders[] = {
    {"image/png", ImageFormat::Png, encode_png},
    {"image/jpeg", ImageFormat::Jpeg, encode_jpeg},
    {"image/gif", ImageFormat::Gif, encode_gif},
    {"image/webp", ImageFormat::WebP, encode_webp},
};

TEST(ImageCheck, RecognisesEachFormatAndReadsItsSizeFromTheHeader) {
  for (const Encoder& encoder : kEncoders) {
    SCOPED_TRACE(encoder.media_type);
    const std::string body = encoder.encode(5, 3);
    ASSERT_EQ(detect_image_format(body), encoder.format);
    EXPECT_EQ(read_image_size(encoder.format, body), (ImageSize{5, 3}));
    EXPECT_EQ(check_image(encoder.media_type, body), encoder.media_type);
    // The bridge's check takes the format from the body, whatever the declared type.
    EXPECT_EQ(check_sniffed_image("image/png", body), encoder.media_type);
  }
}

TEST(ImageCheck, ResolutionLimits) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    bool accepted;
  };
  const Case cases[] = {
      {8192, 2048, true},    // exactly 16,777,216 pixels and the widest side allowed
      {2048, 8192, true},
      {8193, 1, false},      // one side too long
      {1, 8193, false},
      {4097, 4096, false},   // sides fine, too many pixels
  };
  for (const Encoder& encoder : kEncoders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(encoder.media_type) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
      const std::string body = encoder.encode(c.width, c.height);
      ASSERT_EQ(read_image_size(encoder.format, body), (ImageSize{c.width, c.height}));
      const auto checked = check_image(encoder.media_type, body);
      if (c.accepted) {
        EXPECT_EQ(checked, encoder.media_type);
      } else {
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().text(), "Görsel çözünürlüğü sınırı aşıldı.");
      }
    }
  }
}

TEST(ImageCheck, ZeroSizedPictureIsRefused) {
  // GIF is the one format of the four whose header may claim a 0 × 0 picture.
  const auto checked = check_image("image/gif", encode_gif(0, 0));
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().text(), "Görsel çözünürlüğü sınırı aşıldı.");
}

TEST(ImageCheck, DeclaredTypeMustMatchTheFormatUnlessSniffed) {
  const std::string png = encode_png(4, 4);
  const auto refused = check_image("image/jpeg", png);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Görsel içerik türü reddedildi.");
  EXPECT_EQ(check_sniffed_image("image/jpeg", png), "image/png");
}

TEST(ImageCheck, OtherRecognisedFormatIsRefused) {
  const std::string bmp = bmp_file();
  ASSERT_EQ(detect_image_format(bmp), ImageFormat::Bmp);
  const auto by_type = check_image("image/png", bmp);
  ASSERT_FALSE(by_type);
  EXPECT_EQ(by_type.error().text(), "Görsel içerik türü reddedildi.");
  const auto sniffed = check_sniffed_image("image/png", bmp);
  ASSERT_FALSE(sniffed);
  EXPECT_EQ(sniffed.error().text(), "Görsel biçimi desteklenmiyor.");
}

TEST(ImageCheck, SizeLimitOfTheBody) {
  // A valid picture padded to exactly the limit passes; one more byte does not.
  std::string png = encode_png(4, 4);
  png.resize(kMaxImageBytes, '\0');
  EXPECT_EQ(check_image("image/png", png), "image/png");
  png.push_back('\0');
  const auto too_large = check_image("image/png", png);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().text(), "Görsel 8 MB sınırını aşıyor.");
}

TEST(ImageCheck, UnrecognisableBody) {
  for (const std::string& body : {std::string(), std::string("<svg xmlns='http://www.w3.org/2000/svg'/>"),
                                  std::string("\x89PNG\r\n", 6), std::string(kMaxImageBytes, 'x')}) {
    SCOPED_TRACE(body.size());
    for (auto check : {check_image, check_sniffed_image}) {
      const auto checked = check("image/png", body);
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().message(), "Görsel dosyası tanınmadı");
      EXPECT_NE(checked.error().cause(), nullptr);
    }
  }
  // Over the limit, the command's check refuses the size first; the bridge's looks at the
  // format first.
  const std::string oversized(kMaxImageBytes + 1, 'x');
  const auto by_command = check_image("image/png", oversized);
  ASSERT_FALSE(by_command);
  EXPECT_EQ(by_command.error().text(), "Görsel 8 MB sınırını aşıyor.");
  const auto by_bridge = check_sniffed_image("image/png", oversized);
  ASSERT_FALSE(by_bridge);
  EXPECT_EQ(by_bridge.error().message(), "Görsel dosyası tanınmadı");
  EXPECT_NE(by_bridge.error().cause(), nullptr);
}

TEST(ImageCheck, UnreadableHeaderGivesTheReadersError) {
  // Each picture cut right after its signature, and one whose first header is damaged: the
  // libraries' own errors come back (libpng and libjpeg through their error jumps).
  std::vector<std::pair<const Encoder*, std::string>> bodies;
  for (const Encoder& encoder : kEncoders) {
    const std::string whole = encoder.encode(5, 3);
    bodies.emplace_back(&encoder, whole.substr(0, encoder.format == ImageFormat::WebP ? 12 : 8));
  }
  std::string damaged_png = encode_png(5, 3);
  damaged_png[20] ^= 0x01;  // a bit of the height in IHDR: its CRC no longer matches
  bodies.emplace_back(&kEncoders[0], damaged_png);
  for (const auto& [encoder, body] : bodies) {
    SCOPED_TRACE(encoder->media_type);
    ASSERT_EQ(detect_image_format(body), encoder->format);
    const auto checked = check_image(encoder->media_type, body);
    ASSERT_FALSE(checked);
    EXPECT_FALSE(checked.error().text().empty());
    EXPECT_EQ(checked.error().cause(), nullptr);
    EXPECT_EQ(checked.error(), read_image_size(encoder->format, body).error());
  }
}

}  // namespace
}  // namespace zenvar

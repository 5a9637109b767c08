/*
 * Checks decode_image on pictures that the test helpers build in memory. One test feeds it broken
 * or oversized input and compares the exact error text; the others check the size of what it
 * decodes and, for GIF, the grey values of the first frame.
 */
#include "community/image_pixels.h"

#include <gtest/gtest.h>

#include "support/test_images.h"

namespace zenvar {
namespace {

using testing::GifFrame;
using testing::gif_describing;

constexpr std::string_view kFrameOutside = "GIF karesi görselin sınırlarını aşıyor.";
constexpr std::string_view kResolution = "Görsel çözünürlüğü sınırı aşıldı.";

std::string cut(std::string bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// The header of a real WebP, then bytes that are no picture data, to the same length.
std::string webp_with_garbage_after_its_header() {
  std::string webp = testing::encode_webp(64, 64);
  // Bytes from index 30 on follow a fixed pattern, so a failure repeats on each run: index 30
  // gives 30 × 37 = 1110, which is 86 as a byte.
  for (std::size_t index = 30; index < webp.size(); ++index) webp[index] = static_cast<char>(index * 37);
  return webp;
}

// The exact text matters as much as the refusal: a picture turned down for a different reason
// fails its case. The values sit close to the edges. The frame at 60 with width 5 ends at 65 on a
// canvas of 64, and 4,096 × 4,097 is refused while the last test decodes 4,096 × 4,096.
TEST(ImagePixels, HostilePicturesAreRefusedBeforeTheirPixels) {
  struct Case {
    std::string what;
    std::string bytes;
    std::string error;
  };
  const std::string jpeg = testing::encode_jpeg(256, 256);
  const std::vector<Case> cases{
      // giflib refuses this frame without an error code; its text was a null pointer.
      {"41 bytes: a 65,535² frame on a 16² canvas", gif_describing(16, 16, {GifFrame{0, 0, 65535, 65535}}),
       std::string(kFrameOutside)},
      {"a 20,000² frame on a 64² canvas", gif_describing(64, 64, {GifFrame{0, 0, 20000, 20000}}),
       std::string(kFrameOutside)},
      {"a frame one pixel past the canvas", gif_describing(64, 64, {GifFrame{60, 0, 5, 64}}), std::string(kFrameOutside)},
      {"a frame placed past the canvas", gif_describing(64, 64, {GifFrame{0, 65535, 1, 1}}), std::string(kFrameOutside)},
      {"a GIF without a frame", gif_describing(16, 16, {}), "GIF: No Image Descriptor detected"},
      {"a PNG header claiming 20,000²", testing::png_claiming(20000, 20000), std::string(kResolution)},
      {"a PNG header claiming 4,096 × 4,097", testing::png_claiming(4096, 4097), std::string(kResolution)},
      {"a truncated JPEG", cut(jpeg, jpeg.size() / 2), "JPEG: Premature end of JPEG file"},
      {"a JPEG of 127 scans", testing::encode_jpeg(64, 64, testing::JpegScans::EveryCoefficient),
       "JPEG görselinde çok fazla tarama var."},
      {"a WebP with garbage after its header", webp_with_garbage_after_its_header(), "WebP görseli çözülemedi."},
  };
  for (const Case& c : cases) {
    const auto decoded = decode_image(c.bytes);
    // Stops the test before error() is asked of a picture that did decode.
    ASSERT_FALSE(decoded) << c.what;
    EXPECT_EQ(decoded.error().text(), c.error) << c.what;
  }
}

// Compares the red and alpha bytes of each pixel with the wanted frame. ASSERT leaves only this
// helper, so a wrong picture reports its first bad pixel instead of all of them, and the calling
// test goes on.
void expect_gif_frame(const RgbaImage& picture, int frame) {
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      // Rows follow each other without padding, four bytes a pixel: in a picture 37 wide, x 2 and
      // y 1 start at (37 + 2) × 4 = 156.
      const std::uint8_t* pixel = &picture.pixels[(std::size_t{y} * picture.width + x) * 4];
      ASSERT_EQ(pixel[0], testing::gif_grey(x, y, frame)) << x << ", " << y;
      ASSERT_EQ(pixel[3], 255) << x << ", " << y;
    }
  }
}

// Both row orders must give the same picture. The file holds two frames, and the comparison is
// with frame 0.
TEST(ImagePixels, AGifShowsItsFirstFrame) {
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "row by row");
    const auto decoded = decode_image(testing::encode_gif(37, 21, 2, interlaced));
    ASSERT_TRUE(decoded) << decoded.error().text();
    ASSERT_EQ(decoded->width, 37u);
    ASSERT_EQ(decoded->height, 21u);
    expect_gif_frame(*decoded, 0);
  }
  // Only the first frame is read; the 9,999 after it never are.
  const auto animated = decode_image(testing::encode_gif(4, 4, 10'000));
  ASSERT_TRUE(animated) << animated.error().text();
  expect_gif_frame(*animated, 0);
}

TEST(ImagePixels, EveryFormatDecodesUpToTheLimit) {
  struct Case {
    std::string what;
    std::string bytes;
    std::uint32_t width;
    std::uint32_t height;
  };
  const std::vector<Case> cases{
      {"PNG of 4,096²", testing::encode_png(4096, 4096), 4096, 4096},
      {"progressive JPEG", testing::encode_jpeg(512, 384, testing::JpegScans::Progressive), 512, 384},
      {"JPEG", testing::encode_jpeg(64, 48), 64, 48},
      {"WebP", testing::encode_webp(64, 48), 64, 48},
  };
  for (const Case& c : cases) {
    const auto decoded = decode_image(c.bytes);
    ASSERT_TRUE(decoded) << c.what << ": " << decoded.error().text();
    EXPECT_EQ(decoded->width, c.width) << c.what;
    EXPECT_EQ(decoded->height, c.height) << c.what;
    // Four bytes a pixel whatever the source format: 4,096² gives 67,108,864 bytes. Colours are
    // not compared here.
    EXPECT_EQ(decoded->pixels.size(), std::size_t{c.width} * c.height * 4) << c.what;
  }
}

}  // namespace
}  // namespace zenvar

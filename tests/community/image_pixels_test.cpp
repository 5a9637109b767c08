#include "community/image_pixels.h"

#include <gtest/gtest.h>

#include "support/test_images.h"

namespace zenvar {
namespace {

using testing::GifFrame;
using testing::gif_describing;

TEST(ImagePixels, AGifThatGiflibRefusesWithoutACodeGivesAText) {
  // giflib refuses a 65,535 × 65,535 frame without setting its error code.
  const std::string tiny_bomb = gif_describing(16, 16, {GifFrame{0, 0, 65535, 65535}});
  ASSERT_EQ(tiny_bomb.size(), 41u);
  const auto decoded = decode_image(tiny_bomb);
  ASSERT_FALSE(decoded);
  EXPECT_FALSE(decoded.error().text().empty());
}

}  // namespace
}  // namespace zenvar

/*
 * Checks picture scaling on hand-made pixels and then the whole way from encoded bytes to a PNG
 * that decodes again, including the error text for bytes that are no image.
 */
#include "zclient/game_picture.h"

#include <gtest/gtest.h>

#include "support/test_images.h"

namespace zenvar {
namespace {

TEST(GamePicture, ScalingKeepsTheAspectRatioAndAveragesAreas) {
  RgbaImage stripes{4, 2, {}};
  // Two black and two white columns: halving averages each pair.
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      // Columns alternate, so each halved pixel covers one 0 and one 255: the mean 127.5 is
      // expected as 128.
      const std::uint8_t v = x % 2 == 0 ? 0 : 255;
      stripes.pixels.insert(stripes.pixels.end(), {v, v, v, 255});
    }
  }
  const RgbaImage half = scale_to_fit(stripes, 2);
  ASSERT_EQ(half.width, 2U);
  ASSERT_EQ(half.height, 1U);
  EXPECT_EQ(half.pixels, (std::vector<std::uint8_t>{128, 128, 128, 255, 128, 128, 128, 255}));

  // 1000 by 1 fitted into 32 gives a height of 0.032, which must not become zero.
  const RgbaImage line{1000, 1, std::vector<std::uint8_t>(4000, 9)};
  const RgbaImage thin = scale_to_fit(line, 32);
  EXPECT_EQ(thin.width, 32U);
  EXPECT_EQ(thin.height, 1U) << "at least one pixel";
}

TEST(GamePicture, AWholeRoundTripGivesAPng) {
  // Small pictures grow too: 60 becomes 64, and 30 * 64 / 60 gives a width of 32.
  auto png = picture_for_game(testing::encode_png(30, 60, testing::PngPixels::Grey8), 64);
  ASSERT_TRUE(png) << png.error().text();
  auto back = decode_image(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 32U);
  EXPECT_EQ(back->height, 64U);
  EXPECT_FALSE(decode_image("GIF89a broken"));
  // The decoder's complaint completes the sentence.
  const auto broken = picture_for_game("GIF89a broken", 64);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().text().starts_with("Görsel çözülemedi: ")) << broken.error().text();
  EXPECT_GT(broken.error().text().size(), std::string_view("Görsel çözülemedi: ").size());
}

}  // namespace
}  // namespace zenvar

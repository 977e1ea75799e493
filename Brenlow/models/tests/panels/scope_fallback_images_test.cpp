// The scope pictures made without the scope renderer: waveform, parade and
// vectorscope of small composites.

#include <gtest/gtest.h>

#include <vector>

#include "Brenlow/models/adjustments/scope_fallback_images.h"

namespace brenlow {
namespace {

const std::uint8_t* pixel(const ScopeImage& image, std::int64_t x, std::int64_t y) {
  return image.rgba.data() + (y * image.width + x) * 4;
}

TEST(ScopeFallbackImages, waveform_and_parade_place_levels_by_column) {
  // One column of 100 pixels: 5 of level 200 reach full intensity (gain 20 / 100).
  std::vector<std::uint8_t> rgba(100 * 4, 0);
  for (int y = 0; y < 100; ++y) {
    const std::uint8_t v = y < 5 ? 200 : 10;
    rgba[y * 4] = v;
    rgba[y * 4 + 1] = 0;
    rgba[y * 4 + 2] = 255;
    rgba[y * 4 + 3] = 255;
  }
  const std::optional<ScopeImage> wave = scopeWaveformImage(rgba, 1, 100, false);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->width, 1);
  EXPECT_EQ(wave->height, 256);
  EXPECT_EQ(pixel(*wave, 0, 255 - 200)[0], 255);
  EXPECT_EQ(pixel(*wave, 0, 255 - 255)[2], 255);
  EXPECT_EQ(pixel(*wave, 0, 100)[0], 0);
  const std::optional<ScopeImage> parade = scopeWaveformImage(rgba, 1, 100, true);
  ASSERT_TRUE(parade);
  EXPECT_EQ(parade->width, 3);
  EXPECT_EQ(pixel(*parade, 0, 55)[0], 255) << "red in the left third";
  EXPECT_EQ(pixel(*parade, 0, 55)[1], (255 * 205) >> 10);
  EXPECT_EQ(pixel(*parade, 2, 0)[2], 255) << "blue in the right third";
  EXPECT_EQ(pixel(*parade, 1, 255)[1], 255) << "green of level 0 at the bottom of the middle third";
}

TEST(ScopeFallbackImages, vectorscope_places_grey_at_the_centre_and_red_at_its_chroma) {
  const std::vector<std::uint8_t> grey = {128, 128, 128, 255};
  const std::optional<ScopeImage> g = scopeVectorscopeImage(grey, 1, 1);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 256);
  EXPECT_GT(pixel(*g, 128, 128)[0], 0);
  const std::vector<std::uint8_t> red = {255, 0, 0, 255};
  const std::optional<ScopeImage> r = scopeVectorscopeImage(red, 1, 1);
  ASSERT_TRUE(r);
  EXPECT_EQ(pixel(*r, 85, 1)[0], 255);
  EXPECT_EQ(pixel(*r, 128, 128)[0], 0);
  // Transparent pixels count nowhere, and everything stays opaque.
  const std::vector<std::uint8_t> clear = {255, 0, 0, 0};
  const std::optional<ScopeImage> c = scopeVectorscopeImage(clear, 1, 1);
  ASSERT_TRUE(c);
  EXPECT_EQ(pixel(*c, 85, 1)[0], 0);
  EXPECT_EQ(pixel(*c, 85, 1)[3], 255);
  // Too few bytes or no size give nothing.
  EXPECT_FALSE(scopeWaveformImage(grey, 2, 1, false));
  EXPECT_FALSE(scopeVectorscopeImage(grey, 0, 1));
  EXPECT_FALSE(scopeRGBAImage(std::vector<std::uint8_t>(5), 1, 1));
}

}  // namespace
}  // namespace brenlow

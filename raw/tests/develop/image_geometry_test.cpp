// Scale, orientation, straighten and crop of develop pictures.

#include <gtest/gtest.h>

#include <cmath>

#include "raw/raw_engine.h"
#include "raw/tests/support/develop_helpers.h"

using namespace korvi::raw;

namespace {

// A picture whose pixels say where they are: red = x, green = y.
HeskImageRef positions(int w, int h) {
  std::vector<float> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgb.insert(rgb.end(), {float(x), float(y), 1.0f});
  return rawtest::float_image(w, h, rgb);
}

float channel(const HeskImageRef& image, int x, int y, int c) {
  return HeskHalfToFloat(image->row(y)[std::size_t(x) * 4 + std::size_t(c)]);
}

TEST(ImageGeometry, scaling_reduces_to_the_long_edge_and_never_enlarges) {
  const HeskImageRef big = rawtest::flat_image(600, 400, 0.5f, 0.5f, 0.5f);
  const HeskImageRef small = HeskScaleToLongEdge(big, 120);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width(), 120);
  EXPECT_EQ(small->height(), 80);
  EXPECT_EQ(HeskScaleToLongEdge(big, 800), big);
  EXPECT_EQ(HeskScaleToLongEdge(big, 600), big);
  EXPECT_EQ(HeskScaleToLongEdge(nullptr, 10), nullptr);
  // A thin picture keeps at least one row.
  EXPECT_EQ(HeskScaleToLongEdge(rawtest::flat_image(1000, 1, 1, 1, 1), 10)->height(), 1);
  EXPECT_NEAR(channel(small, 60, 40, 1), 0.5f, 1e-3);
}

TEST(ImageGeometry, orientation_turns_are_exact_pixel_permutations) {
  const HeskImageRef p = positions(30, 20);
  const HeskImageRef six = HeskApplyOrientation(p, 6);
  ASSERT_EQ(six->width(), 20);
  ASSERT_EQ(six->height(), 30);
  // The source's top-left pixel lands at the top right.
  EXPECT_EQ(channel(six, 19, 0, 0), 0.0f);
  EXPECT_EQ(channel(six, 19, 0, 1), 0.0f);
  const HeskImageRef five = HeskApplyOrientation(p, 5);
  for (int y = 0; y < 30; y += 7)
    for (int x = 0; x < 20; x += 3) {
      EXPECT_EQ(channel(five, x, y, 0), float(y));
      EXPECT_EQ(channel(five, x, y, 1), float(x));
    }
  EXPECT_EQ(HeskApplyOrientation(p, 1), p);
  EXPECT_EQ(HeskApplyOrientation(p, 9), p);
  // Turning by 6 and then by 8 gives the picture back.
  const HeskImageRef back = HeskApplyOrientation(six, 8);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(back->row(y)[x * 4], p->row(y)[x * 4]);
}

TEST(ImageGeometry, straightening_zooms_just_enough_to_cover_the_frame) {
  const HeskImageRef flat = rawtest::flat_image(64, 64, 0.25f, 0.5f, 0.75f);
  EXPECT_EQ(HeskApplyStraighten(flat, 0.04f), flat);
  const HeskImageRef turned = HeskApplyStraighten(flat, 45.0f);
  ASSERT_NE(turned, flat);
  // Covered everywhere, corners included, with the picture's colour.
  for (int y : {0, 31, 63})
    for (int x : {0, 31, 63}) {
      EXPECT_NEAR(channel(turned, x, y, 1), 0.5f, 1e-3) << x << "," << y;
      EXPECT_NEAR(channel(turned, x, y, 3), 1.0f, 1e-3) << x << "," << y;
    }
  // At 45 degrees a square is zoomed by the square root of two: a pixel
  // next to the centre reads about 1/sqrt(2) pixels away from it.
  const HeskImageRef p = positions(65, 65);
  const HeskImageRef t = HeskApplyStraighten(p, 45.0f);
  const float dx = channel(t, 42, 32, 0) - channel(t, 32, 32, 0);
  const float dy = channel(t, 42, 32, 1) - channel(t, 32, 32, 1);
  EXPECT_NEAR(std::hypot(dx, dy), 10.0 / std::sqrt(2.0), 0.2);
}

TEST(ImageGeometry, crops_keep_whole_pixels_and_skip_the_full_frame) {
  const HeskImageRef p = positions(100, 50);
  EXPECT_EQ(HeskApplyCrop(p, 0.0004f, 0, 1, 0.9996f), p);
  EXPECT_EQ(HeskApplyCrop(p, 0.5f, 0.5f, 0.5f, 0.9f), p);
  const HeskImageRef strip = HeskApplyCrop(p, 0.999f, 0, 1, 1);
  ASSERT_NE(strip, p);
  EXPECT_EQ(strip->width(), 1);
  EXPECT_EQ(strip->height(), 50);
  EXPECT_EQ(channel(strip, 0, 0, 0), 99.0f);
  const HeskImageRef middle = HeskApplyCrop(p, 0.25f, 0.2f, 0.75f, 0.8f);
  EXPECT_EQ(middle->width(), 50);
  EXPECT_EQ(middle->height(), 30);
  EXPECT_EQ(channel(middle, 0, 0, 0), 25.0f);
  EXPECT_EQ(channel(middle, 0, 0, 1), 10.0f);
  EXPECT_EQ(HeskApplyCrop(nullptr, 0.1f, 0.1f, 0.9f, 0.9f), nullptr);
}

}  // namespace

/*
 * Tests the chain of half-size images that ZoomLevels keeps for zoomed-out views. With a full-size
 * image, each level is halved from the one above it, and only where damage was reported. Without
 * one, a single level is composited from bands supplied by a callback and the smaller levels are
 * halved from that. In every test reset gives the full size and ensure makes the levels before any
 * of them is read. Flat colours, changed with or without reporting damage, show which pixels were
 * renewed.
 */
#include "raster-engine/compositor/zoom_levels.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace photodoc {
namespace {

using svgscene::cairo::Surface;

Argb32 pixel(cairo_surface_t* s, std::int32_t x, std::int32_t y) {
  // Cairo must finish pending drawing before its memory is read directly. The stride is in bytes,
  // so the row is found first and cast to pixels afterwards.
  cairo_surface_flush(s);
  const auto* row = cairo_image_surface_get_data(s) + static_cast<std::size_t>(y) * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const Argb32*>(row)[x];
}

// Writes `value` over the whole surface without telling anyone.
void fill(cairo_surface_t* s, Argb32 value) {
  cairo_surface_flush(s);
  for (std::int32_t y = 0; y < cairo_image_surface_get_height(s); ++y) {
    auto* row = reinterpret_cast<Argb32*>(cairo_image_surface_get_data(s) +
                                          static_cast<std::size_t>(y) * cairo_image_surface_get_stride(s));
    std::fill_n(row, cairo_image_surface_get_width(s), value);
  }
  // Tells Cairo that the memory changed behind its back. It does not tell ZoomLevels, which learns
  // of changes only through damage.
  cairo_surface_mark_dirty(s);
}

TileDamage damage(const IRect& r, std::int32_t width, std::int32_t height) {
  TileDamage d;
  d.add(r, width, height);
  return d;
}

// Old, new, and a colour painted without reporting damage, which must therefore never show up in a
// level.
constexpr Argb32 kOld = 0xFF204060u, kNew = 0xFFC08010u, kUntold = 0xFF00FF00u;

TEST(ZoomLevels, levels_halve_the_full_image_with_rounded_means_and_odd_edges) {
  const Surface full = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, 5, 3);
  ASSERT_TRUE(full);
  fill(full.get(), 0);
  cairo_surface_flush(full.get());
  auto* data = cairo_image_surface_get_data(full.get());
  const int stride = cairo_image_surface_get_stride(full.get());
  // Column x of every row holds alpha 255 and red 10·x + row.
  for (std::int32_t y = 0; y < 3; ++y)
    for (std::int32_t x = 0; x < 5; ++x)
      reinterpret_cast<Argb32*>(data + y * stride)[x] = make_argb(255, static_cast<std::uint32_t>(10 * x + y), 0, 0);
  cairo_surface_mark_dirty(full.get());
  ZoomLevels levels;
  levels.reset(5, 3);
  ASSERT_TRUE(levels.ensure(2, true));
  cairo_surface_t* one = levels.shown(1, full.get());
  ASSERT_TRUE(one);
  // Odd sizes round up: 5 by 3 becomes 3 by 2, and then 2 by 1, so the last column and row are not
  // lost.
  ASSERT_EQ(cairo_image_surface_get_width(one), 3);
  ASSERT_EQ(cairo_image_surface_get_height(one), 2);
  struct Case {
    std::int32_t x, y;
    std::uint32_t red;
  };
  // (0+10+1+11)/4 = 5.5 rounds up; the last column and row repeat.
  const Case cases[] = {{0, 0, 6}, {1, 0, 26}, {2, 0, 41}, {0, 1, 7}, {2, 1, 42}};
  // At (2, 0) only column 4 is left, so it counts twice: (40 + 40 + 41 + 41) / 4 = 40.5, which
  // becomes 41. At (0, 1) row 2 counts twice: (2 + 12 + 2 + 12) / 4 = 7.
  for (const Case& c : cases) EXPECT_EQ(argb_red(pixel(one, c.x, c.y)), c.red) << c.x << "," << c.y;
  cairo_surface_t* two = levels.shown(2, full.get());
  ASSERT_TRUE(two);
  EXPECT_EQ(cairo_image_surface_get_width(two), 2);
  EXPECT_EQ(argb_red(pixel(two, 0, 0)), 17u);  // (6 + 26 + 7 + 27) / 4 = 16.5 rounds up
}

// Each level takes over only the damage it was told about: pixels of the
// full image changed elsewhere stay as they were halved before.
TEST(ZoomLevels, a_level_is_rebuilt_only_for_what_changed) {
  const Surface full = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, 600, 600);
  ASSERT_TRUE(full);
  fill(full.get(), kOld);
  ZoomLevels levels;
  levels.reset(600, 600);
  ASSERT_TRUE(levels.ensure(2, true));
  // Builds both levels in the old colour first. Levels not yet built would take the new colour
  // everywhere and hide the effect of the damage.
  ASSERT_EQ(pixel(levels.shown(2, full.get()), 140, 140), kOld);

  fill(full.get(), kNew);
  // The whole image was repainted, but only its first 256 rows and columns are reported. That is
  // 128 pixels at level 1 and 64 at level 2, so pixel 127 is new and pixel 128 old.
  levels.add_damage(damage({0, 0, 256, 256}, 600, 600));
  cairo_surface_t* one = levels.shown(1, full.get());
  EXPECT_EQ(pixel(one, 10, 10), kNew);
  EXPECT_EQ(pixel(one, 127, 127), kNew);
  EXPECT_EQ(pixel(one, 128, 10), kOld) << "outside the damage";
  cairo_surface_t* two = levels.shown(2, full.get());
  EXPECT_EQ(pixel(two, 63, 63), kNew);
  EXPECT_EQ(pixel(two, 64, 10), kOld);

  // Nothing told: nothing is halved again.
  fill(full.get(), kUntold);
  EXPECT_EQ(pixel(levels.shown(2, full.get()), 10, 10), kNew);
  EXPECT_EQ(pixel(levels.shown(1, full.get()), 200, 200), kOld);
}

// Without a full-size image the shown level is composited from bands; the
// levels below follow it, and only zooming further in moves it.
TEST(ZoomLevels, without_a_full_image_one_level_is_composited_and_deeper_ones_follow) {
  ZoomLevels levels;
  levels.reset(600, 400);
  ASSERT_TRUE(levels.ensure(2, false));
  EXPECT_EQ(levels.composited(), 2);
  EXPECT_EQ(levels.surface(1), nullptr) << "no shallower level is made";
  Argb32 colour = kOld;
  // Reads colour by reference, so assigning to it changes what later bands deliver. The stride
  // counts pixels here, not bytes.
  const auto source = [&](const IRect& band, Argb32* out, std::size_t stride) {
    for (std::int32_t y = 0; y < band.height(); ++y) std::fill_n(out + y * stride, band.width(), colour);
  };
  levels.composite(damage({0, 0, 400, 600}, 600, 400), 16, source);
  // Level 2 is 150 by 100, so this is its last pixel: the bands reached the far corner.
  EXPECT_EQ(pixel(levels.surface(2), 149, 99), kOld);

  ASSERT_TRUE(levels.ensure(3, false));
  EXPECT_EQ(levels.composited(), 2) << "zooming out keeps the composited level";
  EXPECT_EQ(pixel(levels.shown(3, nullptr), 74, 49), kOld);

  colour = kNew;
  // 16 pixels are 4 at level 2 and 2 at level 3, so pixel 1 of level 3 is new while pixel 2 is
  // still old.
  levels.composite(damage({0, 0, 16, 16}, 600, 400), 16, source);
  cairo_surface_t* three = levels.shown(3, nullptr);
  EXPECT_EQ(pixel(three, 1, 1), kNew);
  EXPECT_EQ(pixel(three, 2, 2), kOld);
  EXPECT_EQ(pixel(levels.surface(2), 4, 4), kOld) << "bands cover their own damage only";

  ASSERT_TRUE(levels.ensure(1, false));
  EXPECT_EQ(levels.composited(), 1) << "zooming in composites a shallower level";
  // Level 0 stands for the full-size image: no smaller level is composited any more.
  levels.follow_full_size();
  EXPECT_EQ(levels.composited(), 0);
}

}  // namespace
}  // namespace photodoc

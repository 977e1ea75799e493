/*
 * Tests the layer data types on their own, without a document or history: default values, the
 * order of effects, and how the planes of pixel layers and masks are allocated and grown.
 * Rectangles are given as top, left, bottom, right. Growth must keep old samples at their document
 * position, and a failed request must leave the layer as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"

namespace photodoc {
namespace {

using Order = std::vector<std::int32_t>;

TEST(Layer, defaults) {
  PixelLayer layer;
  EXPECT_EQ(layer.kind(), kPixelLayer);
  EXPECT_EQ(GroupLayer().kind(), kGroupLayer);
  EXPECT_TRUE(layer.visible);
  EXPECT_EQ(layer.opacity, 255);
  EXPECT_FALSE(layer.blend_if.active());
  layer.blend_if.ranges[5] = 1;
  EXPECT_TRUE(layer.blend_if.active());
  EXPECT_EQ(layer.outerGlow.color, (EffectColor{255, 255, 190}));
  EXPECT_EQ(layer.bevel.hiOpacity, 128);
  EXPECT_TRUE(layer.satin.invert);
  EXPECT_EQ(layer.cornerRadius.radius, 10.0f);
  EXPECT_TRUE(layer.bounds.empty());
  EXPECT_FALSE(layer.alpha.has_value());
}

TEST(Layer, effect_orders) {
  EXPECT_EQ(canonical_effect_order(2), (Order{5, 2, 3, 4, 6, 7, 8, 1, 0, 100, 101, 9}));
  EXPECT_EQ(normalize_effect_order({}, 0), (Order{5, 2, 3, 4, 6, 7, 8, 1, 0, 9}));
  // Known entries keep their given order, while the repeated 1 and the unknown 42 drop out.
  // Missing ones follow in canonical order, and 9 goes last wherever it stood.
  EXPECT_EQ(normalize_effect_order({9, 1, 1, 42, 0}, 1), (Order{1, 0, 5, 2, 3, 4, 6, 7, 8, 100, 9}));
  // With a count of 1 only 100 exists, so 101 is dropped.
  EXPECT_EQ(normalize_effect_order({101, 100, 7}, 1), (Order{100, 7, 5, 2, 3, 4, 6, 8, 1, 0, 9}));
}

TEST(PixelLayer, allocate_planes_replaces_planes_or_fails_untouched) {
  PixelLayer layer;
  ASSERT_TRUE(layer.allocate_planes({1, 2, 4, 6}, 3, true, 5, 6));
  EXPECT_EQ(layer.bounds, (IRect{1, 2, 4, 6}));
  ASSERT_EQ(layer.planes.size(), 3u);
  EXPECT_EQ(layer.planes[2].rows, 3);
  EXPECT_EQ(layer.planes[2].cols, 4);
  EXPECT_EQ(layer.planes[1].row(2)[3], 5);
  EXPECT_EQ(layer.alpha->row(0)[0], 6);

  // Refused in turn are a box without height, a plane count of zero and a width one past the limit
  // of 30720.
  EXPECT_FALSE(layer.allocate_planes({0, 0, 0, 5}, 1, false, 0, 0));
  EXPECT_FALSE(layer.allocate_planes({0, 0, 5, 5}, 0, false, 0, 0));
  EXPECT_FALSE(layer.allocate_planes({0, 0, 5, 30721}, 1, false, 0, 0));
  EXPECT_EQ(layer.planes.size(), 3u);
  EXPECT_TRUE(layer.alpha.has_value());

  ASSERT_TRUE(layer.allocate_planes({0, 0, 2, 2}, 1, false, 0, 0));
  EXPECT_FALSE(layer.alpha.has_value());
}

TEST(PixelLayer, ensure_covers_on_empty_layers) {
  PixelLayer rgb;
  ASSERT_TRUE(rgb.ensure_covers({10, 10, 20, 20}, Mode::RGB));
  // A pixel layer grows with 64 pixels to spare on each side: 10 - 64 = -54 and 20 + 64 = 84, so
  // 138 rows.
  EXPECT_EQ(rgb.bounds, (IRect{-54, -54, 84, 84}));
  ASSERT_EQ(rgb.planes.size(), 3u);
  EXPECT_EQ(rgb.planes[0].rows, 138);
  ASSERT_TRUE(rgb.alpha.has_value());
  EXPECT_EQ(rgb.alpha->row(137)[137], 0);

  PixelLayer background;
  background.background = true;
  ASSERT_TRUE(background.ensure_covers({0, 0, 5, 5}, Mode::CMYK));
  EXPECT_EQ(background.planes.size(), 4u);
  EXPECT_FALSE(background.alpha.has_value());

  PixelLayer multi;
  EXPECT_FALSE(multi.ensure_covers({0, 0, 5, 5}, Mode::Multichannel));
  EXPECT_TRUE(multi.ensure_covers({0, 0, 0, 5}, Mode::Multichannel));  // empty request
  EXPECT_TRUE(multi.planes.empty());
}

TEST(PixelLayer, ensure_covers_width_limit) {
  PixelLayer fits;
  // The margins add 2 * 64 = 128 columns, so this request lands exactly on 30720 and the next one
  // is a column over.
  EXPECT_TRUE(fits.ensure_covers({0, 0, 1, 30720 - 128}, Mode::Grayscale));
  EXPECT_EQ(fits.bounds.width(), 30720);
  PixelLayer too_wide;
  EXPECT_FALSE(too_wide.ensure_covers({0, 0, 1, 30721 - 128}, Mode::Grayscale));
  EXPECT_TRUE(too_wide.planes.empty());
}

TEST(PixelLayer, growth_keeps_samples_and_twins_in_place) {
  PixelLayer layer;
  ASSERT_TRUE(layer.allocate_planes({0, 0, 4, 4}, 1, true, 0, 0));
  layer.planes[0].row(1)[2] = 77;
  layer.alpha->row(1)[2] = 255;
  // Promotion comes after the samples are written, so that the 16-bit twins start out equal to
  // them.
  ASSERT_TRUE(layer.promote_to_deep());
  EXPECT_TRUE(layer.ensure_covers({0, 0, 4, 4}, Mode::Grayscale));  // inside, edges included
  EXPECT_EQ(layer.bounds, (IRect{0, 0, 4, 4}));

  ASSERT_TRUE(layer.ensure_covers({-2, 3, 1, 9}, Mode::Grayscale));
  const IRect b = layer.bounds;
  // The request is first joined with the old bounds to {-2, 0, 4, 9}, then widened by 64. The old
  // sample (1, 2) therefore moves to row 67, column 66 of the new plane.
  EXPECT_EQ(b, (IRect{-66, -64, 68, 73}));
  const int y = 1 - b.top, x = 2 - b.left;
  EXPECT_EQ(layer.planes[0].row(y)[x], 77);
  EXPECT_EQ(layer.alpha->row(y)[x], 255);
  EXPECT_EQ(layer.planes[0].row(0)[0], 0);
  EXPECT_EQ(layer.alpha->row(0)[0], 0);
  ASSERT_TRUE(layer.deep_planes_consistent());
  // Twins scale by 257, which takes 255 to 65535 exactly.
  EXPECT_EQ(layer.deep_planes[0].row(y)[x], 77 * 257);
  EXPECT_EQ(layer.deep_alpha->row(y)[x], 65535);
  EXPECT_TRUE(layer.plane_cache_valid());
  EXPECT_FALSE(layer.plane_cache.empty());
}

TEST(LayerMask, ensure_covers_takes_default_value_without_margin) {
  LayerMask mask;
  mask.default_value = 40;
  ASSERT_TRUE(mask.ensure_covers({2, 2, 4, 4}));
  EXPECT_EQ(mask.bounds, (IRect{2, 2, 4, 4}));
  mask.plane.row(0)[0] = 9;
  ASSERT_TRUE(mask.ensure_covers({0, 3, 3, 6}));
  // Masks grow to the plain union. The old first sample moves down two rows, and new area takes
  // the default 40.
  EXPECT_EQ(mask.bounds, (IRect{0, 2, 4, 6}));
  EXPECT_EQ(mask.plane.row(2)[0], 9);
  EXPECT_EQ(mask.plane.row(0)[0], 40);
  EXPECT_EQ(mask.plane.row(3)[3], 40);
  EXPECT_FALSE(mask.ensure_covers({0, 0, 1, 30721}));
  EXPECT_EQ(mask.bounds, (IRect{0, 2, 4, 6}));
}

}  // namespace
}  // namespace photodoc

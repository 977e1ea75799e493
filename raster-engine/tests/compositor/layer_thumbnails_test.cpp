/*
 * Checks how thumbnails of layers and masks are sized, sampled and filled. thumbnail_size picks
 * the output size, thumbnail_samples the source rows or columns behind one output row or column,
 * and the two thumbnail calls run on tiny documents whose bytes can be worked out by hand.
 * Rectangles run top, left, bottom, right, while sizes are given width first.
 */
#include "raster-engine/layers/layer_thumbnails.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;

TEST(LayerThumbnails, size_fits_the_maximum_without_enlarging) {
  struct Case {
    IRect area;
    std::int32_t max_w, max_h, w, h;
  };
  // 4000 wide by 3000 high scales by 64 / 4000 to 64 x 48. For the one-pixel strips the short side
  // would scale to about 0.01 and is held at 1.
  const Case cases[] = {
      {{0, 0, 3000, 4000}, 64, 64, 64, 48},
      {{0, 0, 20, 30}, 64, 64, 30, 20},
      {{0, 0, 5000, 1}, 64, 64, 1, 64},
      {{0, 0, 1, 5000}, 64, 64, 64, 1},
      {{0, 0, 3, 5}, 2, 2, 2, 1},  // 1.2 rounds to 1
  };
  for (const Case& c : cases) {
    std::int32_t w = 0, h = 0;
    thumbnail_size(c.area, c.max_w, c.max_h, &w, &h);
    EXPECT_EQ(w, c.w) << c.area.width() << "x" << c.area.height();
    EXPECT_EQ(h, c.h) << c.area.width() << "x" << c.area.height();
  }
}

TEST(LayerThumbnails, sample_grid_takes_one_or_two_offsets_per_axis) {
  struct Case {
    std::int32_t i, out, source, count, first, second;
  };
  // Output index i covers source r0 = i * source / out up to r1, the same for i + 1, both rounded
  // down. With n = r1 - r0 of 2 or more, the samples sit at r0 + n / 4 and r0 + 3n / 4: n = 78
  // gives 19 and 58.
  const Case cases[] = {
      {0, 10, 10, 1, 0, 0},    // one source row each
      {3, 10, 10, 1, 3, 3},
      {0, 2, 8, 2, 1, 3},      // rows 0..3: 0 + 1, 0 + 3
      {1, 2, 8, 2, 5, 7},
      {0, 3, 4, 1, 0, 0},      // r0 0, r1 1
      {2, 3, 4, 2, 2, 3},      // r0 2, r1 4: n 2 -> 2 + 0, 2 + 1
      {0, 64, 5000, 2, 19, 58},  // r0 0, r1 78
  };
  for (const Case& c : cases) {
    std::int32_t offsets[2] = {-1, -1};
    const std::int32_t n = thumbnail_samples(c.i, c.out, c.source, offsets);
    EXPECT_EQ(n, c.count) << c.i << " of " << c.out << " from " << c.source;
    EXPECT_EQ(offsets[0], c.first);
    if (n == 2) EXPECT_EQ(offsets[1], c.second);
  }
}

TEST(LayerThumbnails, canvas_thumbnail_weights_colour_by_alpha_and_counts_outside_as_clear) {
  auto doc = testing::layered_doc(Mode::RGB, 4, 4, 8, true);
  // Red over the top-left pixel only; the 2 x 2 output pixel (0, 0) samples
  // rows 0 and 1, columns 0 and 1: one red and three clear samples.
  const std::uint64_t id = add_pixels(*doc, "red", {0, 0, 1, 1}, {255, 0, 0})->id;
  std::vector<std::uint8_t> out;
  std::int32_t w = 0, h = 0;
  ASSERT_TRUE(layer_thumbnail(*doc, id, 2, 2, out, &w, &h, true));
  ASSERT_EQ(w, 2);
  ASSERT_EQ(h, 2);
  EXPECT_EQ(out[0], 255);
  // One opaque sample in four gives 255 / 4 = 63.75, rounded to 64. Red stays at 255 because clear
  // samples carry no weight in the colour.
  EXPECT_EQ(out[3], 64);
  EXPECT_EQ(out[4 + 3], 0);

  // Its own bounds: one pixel, never enlarged.
  ASSERT_TRUE(layer_thumbnail(*doc, id, 64, 64, out, &w, &h, false));
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST(LayerThumbnails, refusals_leave_the_outputs_untouched) {
  auto doc = testing::layered_doc(Mode::RGB, 4, 4);
  const std::uint64_t bg = doc->layers.roots[0]->id;
  // Recognisable starting values, so a refusal that wrote anything would show.
  std::vector<std::uint8_t> out{1, 2, 3};
  std::int32_t w = 7, h = 7;
  EXPECT_FALSE(layer_thumbnail(*doc, bg, 0, 0, out, &w, &h, true));
  EXPECT_FALSE(layer_thumbnail(*doc, 999, 8, 8, out, &w, &h, true));
  EXPECT_FALSE(layer_ops::mask_thumbnail(*doc, bg, 8, 8, out, &w, &h));  // no mask
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 7);
}

TEST(LayerThumbnails, mask_thumbnail_is_opaque_grey_with_the_default_outside_the_plane) {
  auto doc = testing::layered_doc(Mode::RGB, 4, 4, 8, true);
  PixelLayer* layer = add_pixels(*doc, "L", {0, 0, 4, 4}, {1, 2, 3});
  LayerMask mask;
  // The plane covers the upper two of four rows; the lower two take default_value. The mask is
  // also disabled, which must not change its thumbnail.
  mask.plane = Plane8::allocate(2, 4, 255);
  mask.bounds = {0, 0, 2, 4};
  mask.default_value = 0;
  mask.enabled = false;
  layer->mask = std::move(mask);
  std::vector<std::uint8_t> out;
  std::int32_t w = 0, h = 0;
  ASSERT_TRUE(layer_ops::mask_thumbnail(*doc, layer->id, 4, 4, out, &w, &h));
  ASSERT_EQ(w * h, 16);
  EXPECT_EQ((std::vector<std::uint8_t>(out.begin(), out.begin() + 4)), (std::vector<std::uint8_t>{255, 255, 255, 255}));
  EXPECT_EQ((std::vector<std::uint8_t>(out.end() - 4, out.end())), (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

}  // namespace
}  // namespace photodoc

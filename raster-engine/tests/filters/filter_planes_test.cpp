/*
 * Checks the small plane helpers that filters lean on: spreading a rectangle's border outward,
 * writing and copying rectangles, making grey and packed colours, fetching an auxiliary plane and
 * dividing colour by alpha. Each is run on tiny planes whose results can be worked out by hand.
 * Rectangles are top, left, bottom, right, with the last two exclusive.
 */
#include "raster-engine/filters/filter_planes.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::filters {
namespace {

using testing::busy_sample;
using testing::Plane8T;

TEST(FilterPlanes, edge_extension_repeats_the_rects_border_outward) {
  Plane8T p(5, 6);
  p.fill([](int y, int x) { return static_cast<std::uint8_t>(y * 10 + x); });
  const std::vector<std::uint8_t> original = p.pixels();
  extend_edges8(p.view(), {0, 0, 5, 6});
  EXPECT_EQ(p.pixels(), original);
  // The rectangle holds rows 1 to 2 and columns 2 to 3. Outside it, a pixel takes the nearest one
  // inside: (0, 0) copies (1, 2), which is 12, and (4, 5) copies (2, 3), which is 23.
  extend_edges8(p.view(), {1, 2, 3, 4});
  EXPECT_EQ(p.at(0, 0), 12);
  EXPECT_EQ(p.at(4, 5), 23);
  EXPECT_EQ(p.at(2, 0), 22);
  EXPECT_EQ(p.at(1, 3), 13);
  Plane8T q(3, 3);
  q.at(1, 1) = 99;
  extend_edges8(q.view(), {1, 1, 2, 2});
  EXPECT_EQ(q.pixels(), std::vector<std::uint8_t>(9, 99));
  Plane16 deep = Plane16::allocate(3, 4, 0);
  deep.row(2)[3] = 500;
  extend_edges16(deep, {2, 3, 9, 9});  // clipped to the plane
  EXPECT_EQ(deep.row(0)[0], 500);
}

TEST(FilterPlanes, masked_writes_blend_by_the_mask_byte) {
  Plane8T dst(2, 3, 100), src(1, 2, 200);
  const std::uint8_t mask[2] = {0, 128};
  write_rows_masked(dst.view(), {1, 1, 2, 3}, src.view(), mask, 2);
  EXPECT_EQ(dst.at(1, 1), 100);
  // With mask 128 this is 38427 / 255 = 150, rounded to the nearest level.
  EXPECT_EQ(dst.at(1, 2), (200 * 128 + 100 * 127 + 127) / 255);
  write_rows_masked(dst.view(), {0, 0, 1, 2}, src.view(), nullptr, 0);
  EXPECT_EQ(dst.at(0, 0), 200);
  EXPECT_EQ(dst.at(0, 2), 100);
  Plane8T out(2, 2);
  copy_rect_rows(dst.view(), out.view(), {0, 1, 2, 3});
  EXPECT_EQ(out.at(1, 1), dst.at(1, 2));
}

TEST(FilterPlanes, grey_colour_words_aux_planes_and_alpha_division) {
  Plane8T r(1, 3), g(1, 3), b(1, 3), grey(1, 3);
  r.at(0, 0) = g.at(0, 0) = b.at(0, 0) = 255;
  // Red at 1 weighs less than half a level in the grey, so the result rounds to 0.
  r.at(0, 2) = 1;
  const fast::View8 rgb[3] = {r.view(), g.view(), b.view()};
  grey_rows(rgb, Mode::RGB, {0, 0, 1, 3}, grey.view());
  EXPECT_EQ(grey.pixels(), (std::vector<std::uint8_t>{255, 0, 0}));
  grey_rows({rgb, 2}, Mode::Multichannel, {0, 0, 1, 1}, grey.view());
  EXPECT_EQ(grey.at(0, 0), 255);

  const std::uint8_t colour[3] = {18, 52, 86};
  EXPECT_EQ(colour_word(colour, true, 0, 0), 0x123456u);
  EXPECT_EQ(colour_word({colour, 1}, false, 4, 0), 0x121212u);
  // With no colour bytes the last argument fills all three channels: 128 is 0x80.
  EXPECT_EQ(colour_word({}, false, 0, 128), 0x808080u);

  int asked = 0;
  // The slot remembers a failure, so the second fetch must not call the producer again.
  AuxPlaneSlot failing{[&](Plane8&) { return ++asked, false; }};
  EXPECT_FALSE(fetch_aux_plane(failing, 2, 2));
  EXPECT_FALSE(fetch_aux_plane(failing, 2, 2));
  EXPECT_EQ(asked, 1);
  AuxPlaneSlot good{[](Plane8& out) { return (out = Plane8::allocate(2, 3, 7)).has_data(); }};
  EXPECT_FALSE(fetch_aux_plane(good, 3, 2));  // wrong size: not held
  AuxPlaneSlot right{[](Plane8& out) { return (out = Plane8::allocate(2, 3, 7)).has_data(); }};
  EXPECT_TRUE(fetch_aux_plane(right, 2, 3));
  EXPECT_TRUE(fetch_aux_plane(right, 2, 3));

  Plane16 c = Plane16::allocate(1, 3, 30000), a = Plane16::allocate(1, 3, 65535);
  a.row(0)[1] = 0;
  a.row(0)[2] = 40000;
  unpremultiply16(c, a, {0, 0, 1, 3});
  EXPECT_EQ(c.row(0)[0], 30000);
  EXPECT_EQ(c.row(0)[1], 0);
  // Rounded by adding half the alpha: 1966070000 / 40000 = 49151.
  EXPECT_EQ(c.row(0)[2], (30000ull * 65535 + 20000) / 40000);
}

}  // namespace
}  // namespace photodoc::filters

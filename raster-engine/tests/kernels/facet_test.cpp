/*
 * Runs facet_impl on small planes whose results can be worked out by hand. The cases fit one rule:
 * a pixel takes the rounded mean of the 3 x 3 window with the least spread, out of those centred
 * on it or one step away. The last two tests use no hand-made values: they compare rect runs with
 * a whole-plane run, and the 16-bit overload with the 8-bit one.
 */
#include "raster-engine/kernels/facet.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane16T;
using testing::Plane8T;

TEST(Facet, flat_plane_is_unchanged_and_a_step_edge_stays_sharp) {
  Plane8T flat(9, 9, 77), out(9, 9);
  ASSERT_TRUE(facet_impl(flat.view(), out.view(), {0, 0, 9, 9}, nullptr));
  EXPECT_EQ(out.pixels(), flat.pixels());

  // Column 4 can use the window over columns 2..4 and column 5 the one over 5..7. Both are flat,
  // so neither side mixes with the other.
  Plane8T step(6, 10);
  step.fill([](int, int x) { return static_cast<std::uint8_t>(x < 5 ? 0 : 255); });
  Plane8T step_out(6, 10);
  ASSERT_TRUE(facet_impl(step.view(), step_out.view(), {0, 0, 6, 10}, nullptr));
  EXPECT_EQ(step_out.pixels(), step.pixels());
}

TEST(Facet, spike_keeps_its_centre_window_and_its_neighbours_fall_to_zero) {
  // Every window the centre can choose contains the spike, so each gives (255 + 4) / 9 = 28. A
  // neighbour such as (2, 2) can take rows and columns 0..2, which are all zero.
  Plane8T spike(7, 7, 0), out(7, 7);
  spike.at(3, 3) = 255;
  ASSERT_TRUE(facet_impl(spike.view(), out.view(), {0, 0, 7, 7}, nullptr));
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(out.at(y, x), y == 3 && x == 3 ? (255 + 4) / 9 : 0) << y << "," << x;

  Plane8T line(5, 7, 0);
  for (int y = 0; y < 5; ++y) line.at(y, 3) = 255;
  ASSERT_TRUE(facet_impl(line.view(), out.view(), {0, 0, 5, 7}, nullptr));
  for (int x = 0; x < 7; ++x) EXPECT_EQ(out.at(2, x), x == 3 ? 85 : 0) << x;
}

TEST(Facet, equal_spreads_go_to_the_earliest_window_in_order) {
  // Centre 100 on a plane split into a 0 half above and a 200 half below:
  // the windows above and below have equal spread, "up" comes first.
  Plane8T p(5, 5);
  p.fill([](int y, int) { return static_cast<std::uint8_t>(y < 2 ? 0 : (y == 2 ? 100 : 200)); });
  Plane8T out(5, 5);
  ASSERT_TRUE(facet_impl(p.view(), out.view(), {0, 0, 5, 5}, nullptr));
  // The window centred one row up holds rows 0..2: (6·0 + 3·100 + 4) / 9 = 33.
  EXPECT_EQ(out.at(2, 2), 33);
}

TEST(Facet, inner_rect_reads_the_ring_around_it_and_edge_rects_repeat_samples) {
  Plane8T src(20, 20), whole(20, 20), part(6, 8);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  ASSERT_TRUE(facet_impl(src.view(), whole.view(), {0, 0, 20, 20}, nullptr));
  // All three rects are 6 x 8 so that they fit the one part plane. The first needs samples up to
  // two pixels outside itself.
  for (const IRect rect : {IRect{7, 5, 13, 13}, IRect{0, 0, 6, 8}, IRect{14, 12, 20, 20}}) {
    ASSERT_TRUE(facet_impl(src.view(), part.view(), rect, nullptr));
    for (int y = 0; y < rect.height(); ++y)
      for (int x = 0; x < rect.width(); ++x)
        ASSERT_EQ(part.at(y, x), whole.at(rect.top + y, rect.left + x)) << rect.top << "," << rect.left;
  }
}

TEST(Facet, sixteen_bit_twin_matches_the_eight_bit_result_scaled) {
  Plane8T src(33, 41), out8(33, 41);
  Plane16T src16(33, 41), out16(33, 41);
  // Values a multiple of 9 keep both means exact, so the twins agree sample for sample.
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(testing::busy_sample(y, x) / 9 * 9); });
  src16.fill([&](int y, int x) { return static_cast<std::uint16_t>(src.at(y, x) * 257); });
  ASSERT_TRUE(facet_impl(src.view(), out8.view(), {0, 0, 33, 41}, nullptr));
  ASSERT_TRUE(facet_impl(src16.view(), out16.view(), {0, 0, 33, 41}, nullptr));
  int differing = 0;
  for (int y = 0; y < 33; ++y)
    for (int x = 0; x < 41; ++x) differing += std::abs(out16.at(y, x) / 257 - out8.at(y, x)) > 1;
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace photodoc::fast

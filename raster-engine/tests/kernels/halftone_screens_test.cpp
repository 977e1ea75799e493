/*
 * Checks two halftone kernels against results worked out by hand on small planes. Color Halftone
 * is compared with a lattice of round dots, Dot Screen with its source under a contrast change.
 * Both must then give the same bytes for 1 and 16 workers, and refuse bad arguments with a fixed
 * message. The worker count is shared state, so the band test returns it to 0, the automatic
 * setting.
 */
#include "raster-engine/kernels/halftone_screens.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

TEST(ColorHalftone, white_stays_paper_and_black_carries_full_dots) {
  Plane8T white(40, 50, 255), out(40, 50);
  ASSERT_TRUE(color_halftone_u8(white.view(), out.view(), {0, 0, 40, 50}, 8, 45, nullptr));
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(2000, 255));

  // At angle 0 the dots sit on a square lattice of pitch 8 sqrt(pi); every
  // dot has radius 8: ink within 7.5 of a centre, paper beyond 8.5.
  Plane8T black(40, 50, 0);
  ASSERT_TRUE(color_halftone_u8(black.view(), out.view(), {0, 0, 40, 50}, 8, 0, nullptr));
  // At this pitch, about 14.18, a dot of radius 8 has the area of its lattice cell: pi · 64 = 201
  // = p · p. Neighbouring dots overlap, and paper remains only near the cell corners, about 10
  // from the centres.
  const double p = 8 * std::sqrt(M_PI);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      // Rounding picks the nearest centre. The ring between 7.5 and 8.5 stays unchecked because
      // the dot's edge runs through it.
      const double dx = x - p * std::round(x / p), dy = y - p * std::round(y / p);
      const double d = std::hypot(dx, dy);
      if (d <= 7.5) {
        EXPECT_EQ(out.at(y, x), 0) << y << "," << x;
      }
      if (d >= 8.5) {
        EXPECT_EQ(out.at(y, x), 255) << y << "," << x;
      }
    }
}

TEST(ColorHalftone, a_quarter_turn_gives_the_same_lattice) {
  Plane8T src(45, 45);
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(x * 5 + y); });
  Plane8T a(45, 45), b(45, 45);
  ASSERT_TRUE(color_halftone_u8(src.view(), a.view(), {0, 0, 45, 45}, 6, 0, nullptr));
  ASSERT_TRUE(color_halftone_u8(src.view(), b.view(), {0, 0, 45, 45}, 6, 90, nullptr));
  int differ = 0;
  // The samples widen to int before subtracting, so a negative difference does not wrap. Fewer
  // than 45 of the 2025 may be off by more than 1.
  for (std::size_t i = 0; i < a.samples.size(); ++i) differ += std::abs(a.samples[i] - b.samples[i]) > 1;
  EXPECT_LT(differ, 45);
}

TEST(DotScreen, size_two_at_angle_zero_leaves_the_contrast_scaled_source) {
  Plane8T src(10, 12);
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(20 * y + x); });
  Plane8T out(10, 12);
  ASSERT_TRUE(dot_screen_u8(src.view(), out.view(), {0, 0, 10, 12}, 2, 0, 1, nullptr));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_NEAR(out.at(y, x), src.at(y, x), 1) << y << "," << x;
  // A higher contrast pushes values away from mid-grey, clipping at the ends.
  ASSERT_TRUE(dot_screen_u8(src.view(), out.view(), {0, 0, 10, 12}, 2, 0, 10, nullptr));
  // The darkest sample is already 0. The brightest is 20 · 9 + 11 = 191, which is 63 above 128,
  // and ten times that runs past 255.
  EXPECT_EQ(out.at(0, 0), 0);
  EXPECT_EQ(out.at(9, 11), 255);
}

TEST(HalftoneScreens, bands_do_not_matter) {
  Plane8T src(600, 400);
  src.fill([](int y, int x) { return testing::busy_sample(y / 4, x / 4, 3); });
  for (int kind = 0; kind < 2; ++kind) {
    Plane8T one(600, 400), many(600, 400);
    auto run = [&](Plane8T& out) {
      return kind == 0 ? color_halftone_u8(src.view(), out.view(), {0, 0, 600, 400}, 6, 30, nullptr)
                       : dot_screen_u8(src.view(), out.view(), {0, 0, 600, 400}, 7, 20, 10, nullptr);
    };
    set_worker_count(1);
    ASSERT_TRUE(run(one));
    set_worker_count(16);
    ASSERT_TRUE(run(many));
    set_worker_count(0);
    EXPECT_EQ(one.pixels(), many.pixels()) << kind;
  }
}

TEST(HalftoneScreens, out_of_range_arguments_fail) {
  Plane8T src(6, 6), out(6, 6);
  std::string error;
  // NaN compares false with every number, so the range check has to ask whether a value is inside
  // the range, not whether it is outside.
  for (double r : {3.9, 127.5, static_cast<double>(NAN)}) {
    EXPECT_FALSE(color_halftone_u8(src.view(), out.view(), {0, 0, 6, 6}, r, 0, &error));
    EXPECT_EQ(error, "the Color Halftone max radius must be 4…127");
  }
  for (double size : {1.5, 101.0}) {
    EXPECT_FALSE(dot_screen_u8(src.view(), out.view(), {0, 0, 6, 6}, size, 0, 1, &error));
    EXPECT_EQ(error, "the Dot Screen size must be 2…100");
  }
  for (double contrast : {0.0, -1.0, static_cast<double>(INFINITY)}) {
    EXPECT_FALSE(dot_screen_u8(src.view(), out.view(), {0, 0, 6, 6}, 6, 0, contrast, &error));
    EXPECT_EQ(error, "the Dot Screen contrast must be positive");
  }
  // A NaN angle has no range message of its own; it ends in the empty screen error.
  EXPECT_FALSE(color_halftone_u8(src.view(), out.view(), {0, 0, 6, 6}, 8, NAN, &error));
  EXPECT_EQ(error, "Color Halftone: the screen is empty");
}

}  // namespace
}  // namespace photodoc::fast

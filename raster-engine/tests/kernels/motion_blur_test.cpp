/*
 * Checks motion blur as an average along a digital line, in which one axis advances a sample at a
 * time and the other follows by a rounded slope. motion_blur_geometry turns distance and angle
 * into that axis, the slope and a half length, and a table of cases tests it directly. The
 * reference function then averages sample by sample from the same geometry, and motion_blur_impl
 * must match it exactly. Other tests cover copies, flat planes, worker counts and refused
 * arguments.
 */
#include "raster-engine/kernels/motion_blur.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane16T;
using testing::Plane8T;

// Every destination sample on its own: the window of 2 half + 1 samples on
// the digital line through it, read with clamped coordinates.
template <typename Plane>
Plane reference(Plane& source, const IRect& rect, double angle, int distance) {
  // The geometry comes from the function under test, so a match with this reference proves the
  // averaging but not the direction rule. The case table below covers that rule.
  const MotionGeometry g = motion_blur_geometry(distance, angle);
  Plane out(rect.height(), rect.width());
  const int e = g.half;
  auto off = [&](int m) { return static_cast<int>(std::round(g.slope * m)); };
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      const int major = g.x_major ? x : y, minor = g.x_major ? y : x;
      // k names the digital line through (y, x): the minor coordinate less the rounded offset at
      // this major position. At m = major, u comes back to minor, so the window is centred on the
      // pixel itself.
      const int k = minor - off(major);
      long sum = 0;
      for (int m = major - e; m <= major + e; ++m) {
        const int u = k + off(m);
        // Clamping is to the source plane and not to the rect, so samples outside the rect but
        // inside the plane still count.
        const int row = std::clamp(g.x_major ? u : m, 0, source.rows - 1);
        const int col = std::clamp(g.x_major ? m : u, 0, source.cols - 1);
        sum += source.at(row, col);
      }
      // Adding e, half of the odd window length rounded down, rounds to nearest: with e = 1 and
      // sum 5, (5 + 1) / 3 = 2.
      out.at(y - rect.top, x - rect.left) = static_cast<typename decltype(source.samples)::value_type>((sum + e) / (2 * e + 1));
    }
  return out;
}

TEST(MotionBlur, the_direction_rule_gives_axis_slope_and_half_length) {
  // The half length is half the distance projected on the major axis, rounded: 200 px at 30° gives
  // 100 * 0.866 = 86.6, so 87. A distance of 5000 is capped and gives 500, as 999 would (499.5
  // rounded up). Negative distances give 0, and a NaN angle counts as 0°.
  struct Case {
    int distance;
    double angle;
    bool x_major;
    double slope;
    int half;
  } cases[] = {
      {1, 0, true, 0, 1},     {2, 0, true, 0, 1},       {3, 0, true, 0, 2},      {10, 90, false, 0, 5},
      {10, 180, true, 0, 5},  {1, 45, true, 1, 0},      {0, 33, true, 0, 0},     {5000, 0, true, 0, 500},
      {-4, 0, true, 0, 0},    {10, NAN, true, 0, 5},    {200, 30, true, std::tan(M_PI / 6), 87},
  };
  for (const Case& c : cases) {
    const MotionGeometry g = motion_blur_geometry(c.distance, c.angle);
    EXPECT_EQ(g.x_major, c.x_major) << c.distance << " " << c.angle;
    EXPECT_NEAR(g.slope, c.slope, 1e-9) << c.distance << " " << c.angle;
    EXPECT_EQ(g.half, c.half) << c.distance << " " << c.angle;
  }
  // 45 degrees counts as x-major with a slope just under 1: still one minor
  // step per column.
  const MotionGeometry diagonal = motion_blur_geometry(20, 45);
  EXPECT_TRUE(diagonal.x_major);
  EXPECT_EQ(std::round(diagonal.slope * 7), 7);
}

TEST(MotionBlur, every_angle_averages_along_its_digital_line) {
  Plane8T src(60, 70);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 5); });
  const IRect rects[] = {{0, 0, 60, 70}, {13, 9, 41, 50}};
  // The angles cover both major axes and negative slopes. At 0° a distance of 150 reaches 75
  // samples to either side, more than the 70 columns, so the clamped reads at both borders are
  // used too.
  for (double angle : {0.0, 12.0, 30.0, 45.0, 60.0, 90.0, 135.0, -17.5, 200.0, 359.0})
    for (int distance : {1, 4, 25, 150})
      for (const IRect& rect : rects) {
        Plane8T out(rect.height(), rect.width());
        ASSERT_TRUE(motion_blur_impl(src.view(), out.view(), rect, angle, distance, nullptr));
        EXPECT_EQ(out.pixels(), reference(src, rect, angle, distance).pixels())
            << angle << " deg, " << distance << " px, rect top " << rect.top;
      }
}

TEST(MotionBlur, sixteen_bits_average_the_same_way_and_half_zero_copies) {
  Plane16T src(30, 40);
  src.fill([](int y, int x) { return static_cast<std::uint16_t>(testing::busy_sample(y, x) * 257 + x * 3); });
  Plane16T out(30, 40);
  ASSERT_TRUE(motion_blur_impl(src.view(), out.view(), {0, 0, 30, 40}, 70, 33, nullptr));
  EXPECT_EQ(out.pixels(), reference(src, {0, 0, 30, 40}, 70, 33).pixels());
  // 45 degrees, 1 px: half = round(0.354) = 0.
  Plane16T copy(30, 40);
  ASSERT_TRUE(motion_blur_impl(src.view(), copy.view(), {0, 0, 30, 40}, 45, 1, nullptr));
  EXPECT_EQ(copy.pixels(), src.pixels());
}

TEST(MotionBlur, opposite_angles_agree_and_constant_planes_stay_constant) {
  Plane8T src(25, 31);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 9); });
  Plane8T a(25, 31), b(25, 31), c(25, 31);
  ASSERT_TRUE(motion_blur_impl(src.view(), a.view(), {0, 0, 25, 31}, 0, 9, nullptr));
  ASSERT_TRUE(motion_blur_impl(src.view(), b.view(), {0, 0, 25, 31}, 180, 9, nullptr));
  // −360 is also the lowest angle accepted, so this shows that the limit itself is allowed.
  ASSERT_TRUE(motion_blur_impl(src.view(), c.view(), {0, 0, 25, 31}, -360, 9, nullptr));
  EXPECT_EQ(a.pixels(), b.pixels());
  EXPECT_EQ(a.pixels(), c.pixels());
  Plane8T flat(25, 31, 200), out(25, 31);
  for (double angle : {0.0, 33.0, 90.0, 300.0}) {
    // At 0° the longest distance gives 2 * 500 + 1 = 1001 samples, far more than the plane has.
    // The mean stays exact: (1001 * 200 + 500) / 1001 = 200.
    ASSERT_TRUE(motion_blur_impl(flat.view(), out.view(), {0, 0, 25, 31}, angle, 999, nullptr));
    EXPECT_EQ(out.pixels(), flat.pixels()) << angle;
  }
}

TEST(MotionBlur, one_and_sixteen_workers_give_the_same_bytes) {
  Plane8T src(700, 400);
  src.fill([](int y, int x) { return testing::busy_sample(y, x, 2); });
  // One angle is x-major and the other y-major, so both directions are run with split work.
  for (double angle : {30.0, 75.0}) {
    Plane8T one(700, 400), many(700, 400);
    set_worker_count(1);
    ASSERT_TRUE(motion_blur_impl(src.view(), one.view(), {0, 0, 700, 400}, angle, 40, nullptr));
    set_worker_count(16);
    ASSERT_TRUE(motion_blur_impl(src.view(), many.view(), {0, 0, 700, 400}, angle, 40, nullptr));
    set_worker_count(0);
    EXPECT_EQ(one.pixels(), many.pixels()) << angle;
  }
}

TEST(MotionBlur, out_of_range_arguments_fail_with_their_sentences) {
  Plane8T src(4, 4), out(4, 4, 9);
  struct Case {
    double angle;
    int distance;
    const char* expected;
  } cases[] = {{0, 0, "the Motion Blur distance must be 1…999 px"},
               {0, 1000, "the Motion Blur distance must be 1…999 px"},
               {360.5, 10, "the Motion Blur angle must be −360…360°"},
               {NAN, 10, "the Motion Blur angle must be −360…360°"},
               {INFINITY, 0, "the Motion Blur distance must be 1…999 px"}};
  // The distance is checked before the angle, which the last case shows by having both wrong. NaN
  // is refused here although motion_blur_geometry accepts it.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(motion_blur_impl(src.view(), out.view(), {0, 0, 4, 4}, c.angle, c.distance, &error));
    EXPECT_EQ(error, c.expected);
  }
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(16, 9));
}

}  // namespace
}  // namespace photodoc::fast

/*
 * Checks emboss, solarize and glowing edges against results recomputed in the tests from the
 * source samples or from a synthetic step. Each kernel reads neighbours from the whole source
 * plane, repeating the border samples outside it, and writes the rect from the destination's
 * origin. Further tests pin which argument is reported first when several are wrong, and that the
 * number of bands does not alter a byte. The band budget is global, so it is put back to 0 after
 * use.
 */
#include "raster-engine/kernels/stylize.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/worker_pool.h"
#include "raster-engine/tests/kernel_table_runs.h"

namespace photodoc::fast {
namespace {

using testing::busy;
using testing::Plane8T;

TEST(Emboss, relief_is_the_difference_along_the_angle_around_mid_grey) {
  // On a flat plane the two samples cancel, so the result is 128 whatever the angle or height,
  // even at the largest amount of 500.
  Plane8T flat(12, 12, 90), out(12, 12);
  for (double angle : {0.0, 135.0, -77.0})
    for (int height : {1, 5, 100}) {
      ASSERT_TRUE(emboss_u8(flat.view(), out.view(), {0, 0, 12, 12}, angle, height, 500, nullptr));
      EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(144, 128));
    }
  // The plane is larger than the 12 x 12 rect, so the top and left edges exercise border
  // repetition while the bottom and right edges must read real samples beyond the rect.
  Plane8T src = busy(15, 17, 12);
  struct Case {
    double angle;
    int dy, dx;  // the sample "behind" is (y - dy, x - dx)
  } cases[] = {{0, 0, 1}, {90, -1, 0}, {180, 0, -1}, {45, -1, 1}, {-90, 1, 0}};
  // Rows grow downward, so 90 degrees has a dy of -1: the output is 128 plus the sample below
  // minus the sample above. At 45 degrees a height of 1 still means one whole pixel on each axis,
  // not 0.7.
  for (const Case& c : cases) {
    ASSERT_TRUE(emboss_u8(src.view(), out.view(), {0, 0, 12, 12}, c.angle, 1, 100, nullptr));
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        auto at = [&](int yy, int xx) { return src.at(std::clamp(yy, 0, 14), std::clamp(xx, 0, 16)); };
        const int expected = std::clamp(128 + at(y - c.dy, x - c.dx) - at(y + c.dy, x + c.dx), 0, 255);
        ASSERT_EQ(out.at(y, x), expected) << c.angle << ": " << y << "," << x;
      }
  }
  // amount scales the difference before rounding: 128 + 2.5 * (a - b).
  ASSERT_TRUE(emboss_u8(src.view(), out.view(), {3, 3, 9, 9}, 0, 2, 250, nullptr));
  // The rect starts at (3, 3), so output (1, 1) is source pixel (4, 4). A height of 2 at angle 0
  // then compares columns 2 and 6 of row 4.
  EXPECT_EQ(out.at(1, 1), std::clamp(static_cast<int>(std::floor(128 + 2.5 * (src.at(4, 2) - src.at(4, 6)) + 0.5)), 0, 255));
}

// In the second case the angle is wrong as well, yet the height message is expected. NaN must fail
// the angle and amount-style range checks rather than slip past the comparisons.
TEST(Emboss, out_of_range_arguments_fail_height_first) {
  Plane8T src(4, 4), out(4, 4, 6);
  struct Case {
    double angle;
    int height;
    double amount;
    const char* expected;
  } cases[] = {{0, 0, 100, "the Emboss height must be 1…100 px"},
               {999, 101, 100, "the Emboss height must be 1…100 px"},
               {361, 3, 100, "the Emboss angle must be −360…360°"},
               {NAN, 3, 100, "the Emboss angle must be −360…360°"},
               {0, 3, 0.5, "the Emboss amount must be 1…500 %"},
               {0, 3, 501, "the Emboss amount must be 1…500 %"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(emboss_u8(src.view(), out.view(), {0, 0, 4, 4}, c.angle, c.height, c.amount, &error));
    EXPECT_EQ(error, c.expected);
  }
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(16, 6));
}

// The expected values follow |255 - 2 * v|: 200 gives 145, and 127 and 128 both give 1 because the
// fold lies between them. A single row holding 0 to 255 lets the input value serve as the column
// index.
TEST(Solarize, folds_the_tones_at_mid_grey) {
  Plane8T src(1, 256), out(1, 256);
  src.fill([](int, int x) { return static_cast<std::uint8_t>(x); });
  ASSERT_TRUE(solarize_u8(src.view(), out.view(), {0, 0, 1, 256}, nullptr));
  struct Case {
    int in, out;
  } cases[] = {{0, 255}, {1, 253}, {127, 1}, {128, 1}, {200, 145}, {255, 255}};
  for (const Case& c : cases) EXPECT_EQ(out.at(0, c.in), c.out) << c.in;
}

// The arguments after the rect are edge width, brightness and smoothness; brightness 8 is unit
// gain and smoothness 1 leaves the magnitudes unblurred. The step lies between columns 9 and 10,
// so these two respond at width 1. Width 3 spreads the response 2 columns further each way, to
// columns 7 through 12.
TEST(GlowingEdges, a_step_glows_on_both_sides_within_the_edge_width) {
  Plane8T step(9, 20);
  step.fill([](int, int x) { return static_cast<std::uint8_t>(x < 10 ? 0 : 255); });
  Plane8T out(9, 20);
  ASSERT_TRUE(glowing_edges_u8(step.view(), out.view(), {0, 0, 9, 20}, 1, 8, 1, nullptr));
  for (int x = 0; x < 20; ++x) EXPECT_EQ(out.at(4, x), x == 9 || x == 10 ? 255 : 0) << x;
  ASSERT_TRUE(glowing_edges_u8(step.view(), out.view(), {0, 0, 9, 20}, 3, 8, 1, nullptr));
  for (int x = 0; x < 20; ++x) EXPECT_EQ(out.at(4, x), x >= 7 && x <= 12 ? 255 : 0) << x;
  // Brightness 4 halves it: floor(127.5 + 0.5); brightness 0 is black.
  ASSERT_TRUE(glowing_edges_u8(step.view(), out.view(), {0, 0, 9, 20}, 1, 4, 1, nullptr));
  EXPECT_EQ(out.at(4, 9), 128);
  ASSERT_TRUE(glowing_edges_u8(step.view(), out.view(), {0, 0, 9, 20}, 1, 0, 1, nullptr));
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(180, 0));
}

TEST(GlowingEdges, smoothing_boxes_the_magnitudes_within_the_clipped_work_rect) {
  Plane8T step(9, 20);
  step.fill([](int, int x) { return static_cast<std::uint8_t>(x < 10 ? 0 : 255); });
  // Smoothness 2: a 3 x 3 box over the magnitudes 0 ... 0 255 255 0 ... 0.
  Plane8T out(9, 20);
  ASSERT_TRUE(glowing_edges_u8(step.view(), out.view(), {0, 0, 9, 20}, 1, 8, 2, nullptr));
  // The rows are identical, so only the horizontal average matters: column 8 sees 0, 0, 255 and
  // gives 85, column 9 sees 0, 255, 255 and gives 170.
  const int expected[] = {0, 0, 0, 0, 0, 0, 0, 0, 85, 170, 170, 85, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int x = 0; x < 20; ++x) EXPECT_EQ(out.at(4, x), expected[x]) << x;
  // A rect inside the plane reads the magnitudes around it; at the plane's
  // border the work rect is clipped and positions repeat.
  Plane8T src = busy(40, 50, 12), whole(40, 50), part(10, 12);
  ASSERT_TRUE(glowing_edges_u8(src.view(), whole.view(), {0, 0, 40, 50}, 2, 11, 5, nullptr));
  ASSERT_TRUE(glowing_edges_u8(src.view(), part.view(), {15, 20, 25, 32}, 2, 11, 5, nullptr));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(part.at(y, x), whole.at(y + 15, x + 20)) << y << "," << x;
}

// The second case has all three arguments out of range and must report the width.
TEST(GlowingEdges, out_of_range_arguments_fail_in_order) {
  Plane8T src(4, 4), out(4, 4, 2);
  struct Case {
    int width;
    double brightness;
    int smoothness;
    const char* expected;
  } cases[] = {{0, 8, 3, "the Glowing Edges edge width must be 1…14 px"},
               {15, -1, 0, "the Glowing Edges edge width must be 1…14 px"},
               {2, 8, 16, "the Glowing Edges smoothness must be 1…15"},
               {2, -0.5, 3, "the Glowing Edges brightness must be 0…20"},
               {2, 20.5, 3, "the Glowing Edges brightness must be 0…20"},
               {2, NAN, 3, "the Glowing Edges brightness must be 0…20"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(glowing_edges_u8(src.view(), out.view(), {0, 0, 4, 4}, c.width, c.brightness, c.smoothness, &error));
    EXPECT_EQ(error, c.expected);
  }
  // Negative zero compares equal to 0 and therefore has to pass the brightness check.
  EXPECT_TRUE(glowing_edges_u8(src.view(), out.view(), {0, 0, 4, 4}, 2, -0.0, 3, nullptr));
}

// Both kernels read neighbouring rows, so a band that used anything but the untouched source or
// complete intermediate rows at its seams would differ from the single-band run.
TEST(Stylize, one_and_sixteen_workers_give_the_same_bytes) {
  Plane8T src = busy(600, 420, 12);
  for (int kind = 0; kind < 2; ++kind) {
    Plane8T one(600, 420), many(600, 420);
    auto run = [&](Plane8T& out) {
      return kind == 0 ? emboss_u8(src.view(), out.view(), {0, 0, 600, 420}, 33, 7, 150, nullptr)
                       : glowing_edges_u8(src.view(), out.view(), {0, 0, 600, 420}, 3, 9, 6, nullptr);
    };
    platform::set_band_budget(1);
    ASSERT_TRUE(run(one));
    platform::set_band_budget(16);
    ASSERT_TRUE(run(many));
    platform::set_band_budget(0);
    EXPECT_EQ(one.pixels(), many.pixels()) << kind;
  }
}

}  // namespace
}  // namespace photodoc::fast

/*
 * Checks the Unsharp Mask and High Pass kernels at 8 and 16 bits against values that can be worked
 * out by hand or rebuilt from the Gaussian blur. Argument checks and their messages come first,
 * then the sharpening formula compared pixel by pixel with a separate run of the blur. Later tests
 * cover settings that must give back the source, saturation, threshold units at 16 bits and the
 * mid-grey offset of High Pass. The blur kernel acts as the reference, so a fault in it can show
 * up here too.
 */
#include "raster-engine/kernels/unsharp_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "raster-engine/kernels/gaussian_blur.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::busy_sample;
using testing::Plane16T;
using testing::Plane8T;

TEST(UnsharpMask, amount_and_threshold_are_checked_first_with_their_sentences) {
  Plane8T src(4, 4), dst(4, 4, 7);
  Plane16T src16(4, 4), dst16(4, 4, 7);
  // A view with no pixels, used to show that the amount is tested before the views are.
  const View8 invalid{};
  struct Case {
    double amount;
    int threshold;
    bool deep;
    const char* message;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0, false, "the Unsharp Mask amount must be 0…1000 %"},
      {-1, 0, false, "the Unsharp Mask amount must be 0…1000 %"},
      {1000.5, 0, true, "the Unsharp Mask amount must be 0…1000 %"},
      {50, 256, false, "the Unsharp Mask threshold must be 0…255"},
      {50, -1, false, "the Unsharp Mask threshold must be 0…255"},
      {50, 65536, true, "the Unsharp Mask threshold must be 0…65535"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The radius and rectangle are valid here, so a refusal can come only from the amount or the
    // threshold. The threshold limit follows the sample depth: 256 is out of range at 8 bits,
    // 65536 at 16.
    const bool ok = c.deep ? unsharp_mask_impl(src16.view(), dst16.view(), {0, 0, 4, 4}, 1, c.amount, c.threshold, &error)
                           : unsharp_mask_impl(src.view(), dst.view(), {0, 0, 4, 4}, 1, c.amount, c.threshold, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, c.message);
  }
  std::string error;
  EXPECT_FALSE(unsharp_mask_impl(invalid, invalid, {0, 0, 4, 4}, 1, -3, 0, &error));
  EXPECT_EQ(error, "the Unsharp Mask amount must be 0…1000 %");
  // Negative zero compares equal to zero, so it has to pass a range check that refuses -1.
  EXPECT_TRUE(unsharp_mask_impl(src.view(), dst.view(), {0, 0, 4, 4}, 1, -0.0, 0, &error));
  // A refused call must leave the destination alone: the 16-bit plane still holds its initial 7s.
  EXPECT_EQ(dst16.pixels(), std::vector<std::uint16_t>(16, 7));
}

TEST(UnsharpMask, adds_the_scaled_difference_from_the_blur_where_it_reaches_the_threshold) {
  Plane8T src(30, 40);
  src.fill([](int y, int x) { return busy_sample(y, x, 2); });
  // Rows 2 to 26 and columns 3 to 37, ends excluded, which gives 25 × 35. The output starts at the
  // rectangle's corner, so output (0, 0) belongs to source (2, 3).
  const IRect rect{2, 3, 27, 38};
  Plane8T blurred(25, 35);
  ASSERT_TRUE(run_kernel_sigma(src.view(), blurred.view(), rect, 1.5, nullptr));
  for (int threshold : {0, 40}) {
    Plane8T out(25, 35);
    ASSERT_TRUE(unsharp_mask_impl(src.view(), out.view(), rect, 1.5, 150, threshold, nullptr));
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 35; ++x) {
        const int s = src.at(y + 2, x + 3), d = s - blurred.at(y, x);
        // The threshold is inclusive and halves round up. With s = 100 and a blur of 90, d = 10:
        // threshold 0 gives floor(100 + 15 + 0.5) = 115, while threshold 40 leaves 100.
        const int expected = std::abs(d) >= threshold
                                 ? static_cast<int>(std::clamp(std::floor(s + 1.5 * d + 0.5), 0.0, 255.0))
                                 : s;
        ASSERT_EQ(out.at(y, x), expected) << threshold << " at " << y << "," << x;
      }
  }
}

TEST(UnsharpMask, no_radius_no_amount_or_an_unreachable_threshold_return_the_source) {
  Plane8T src(20, 20);
  src.fill([](int y, int x) { return busy_sample(y, x); });
  struct Case {
    double radius, amount;
    int threshold;
  } cases[] = {{0, 500, 0}, {2, 0, 0}, {2, 500, 255}};
  for (const Case& c : cases) {
    Plane8T out(20, 20);
    // The cases switch sharpening off in three ways: no blur, so no difference; a zero factor; and
    // a threshold that a difference would have to span the full 8-bit range to reach.
    ASSERT_TRUE(unsharp_mask_impl(src.view(), out.view(), {0, 0, 20, 20}, c.radius, c.amount, c.threshold, nullptr));
    EXPECT_EQ(out.pixels(), src.pixels()) << c.radius << " " << c.amount << " " << c.threshold;
  }
}

TEST(UnsharpMask, full_amount_saturates_an_edge_and_deep_thresholds_count_in_8_bit_units) {
  Plane8T edge(8, 8);
  edge.fill([](int, int x) { return static_cast<std::uint8_t>(x < 4 ? 60 : 190); });
  Plane8T out(8, 8);
  ASSERT_TRUE(unsharp_mask_impl(edge.view(), out.view(), {0, 0, 8, 8}, 1, 1000, 0, nullptr));
  // At 1000 % the difference counts tenfold. A blur just 6 levels above 60 already gives 60 - 60 =
  // 0, and one 7 levels below 190 gives 260, which clamps to 255.
  EXPECT_EQ(out.at(3, 3), 0);
  EXPECT_EQ(out.at(3, 4), 255);

  Plane16T deep(16, 16);
  // Multiplying by 257 spreads 8-bit levels over 16 bits; the row term, up to 195, puts samples
  // between those multiples.
  deep.fill([](int y, int x) { return static_cast<std::uint16_t>(busy_sample(y, x, 4) * 257 + y * 13); });
  auto run = [&](int threshold) {
    Plane16T o(16, 16);
    EXPECT_TRUE(unsharp_mask_impl(deep.view(), o.view(), {0, 0, 16, 16}, 1.2, 80, threshold, nullptr));
    return o.pixels();
  };
  // These pairs fit a threshold rounded to whole 8-bit levels of 257 steps: 128 / 257 = 0.498 goes
  // to 0, 129 / 257 = 0.502 goes to 1.
  EXPECT_EQ(run(128), run(0));
  EXPECT_EQ(run(129), run(257));
  // Guards against a threshold that is ignored, which would satisfy the two equalities above.
  EXPECT_NE(run(0), run(257 * 30));
}

TEST(HighPass, keeps_the_difference_around_mid_grey) {
  Plane8T flat(10, 10, 77), out(10, 10);
  ASSERT_TRUE(high_pass_impl(flat.view(), out.view(), {0, 0, 10, 10}, 4, nullptr));
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(100, 128));
  Plane16T deep(6, 6, 1000), deep_out(6, 6);
  ASSERT_TRUE(high_pass_impl(deep.view(), deep_out.view(), {0, 0, 6, 6}, 0, nullptr));
  // Mid-grey at 16 bits is 128 · 257 = 32896. Radius 0 leaves no difference, so the plane becomes
  // uniform.
  EXPECT_EQ(deep_out.pixels(), std::vector<std::uint16_t>(36, 32896));

  Plane8T src(12, 12);
  src.fill([](int y, int x) { return busy_sample(y, x, 8); });
  Plane8T blurred(12, 12), pass(12, 12);
  ASSERT_TRUE(run_kernel_sigma(src.view(), blurred.view(), {0, 0, 12, 12}, 2, nullptr));
  ASSERT_TRUE(high_pass_impl(src.view(), pass.view(), {0, 0, 12, 12}, 2, nullptr));
  // The offset result can leave the byte range: a sample of 10 over a blur of 150 gives -12,
  // stored as 0.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(pass.at(y, x), std::clamp(src.at(y, x) - blurred.at(y, x) + 128, 0, 255));
  std::string error;
  EXPECT_FALSE(high_pass_impl(src.view(), pass.view(), {0, 0, 12, 12}, -2, &error));
  EXPECT_EQ(error, "the Gaussian radius must be 0…1000 px");
}

}  // namespace
}  // namespace photodoc::fast

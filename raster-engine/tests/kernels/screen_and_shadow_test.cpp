/*
 * Checks the halftone screen and the long shadow by calling their kernels directly on small
 * planes. Both groups begin with refused arguments, comparing the exact message and confirming
 * that the prefilled destination kept its bytes, then move on to pixels that can be worked out by
 * hand. The final flag of the shadow kernel selects its output: true yields the coverage including
 * the shadow, false yields the colour plane with the shadow placed behind the pixels.
 */
#include "raster-engine/kernels/screen_and_shadow.h"

#include <gtest/gtest.h>

#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// Size and contrast are both closed ranges. NaN has to be refused although it compares false with
// either limit, and -0.001 is refused while the negative zero used further down is accepted.
TEST(HalftonePattern, range_checks_and_the_tone_split_between_ink_and_paper) {
  Plane8T src(24, 24, 128), dst(24, 24, 9);
  struct Case {
    int size;
    double contrast;
    const char* message;
  } refused[] = {{0, 5, "the Halftone Pattern size must be 1…12 px"},
                 {13, 5, "the Halftone Pattern size must be 1…12 px"},
                 {4, -0.001, "the Halftone Pattern contrast must be 0…50"},
                 {4, 50.5, "the Halftone Pattern contrast must be 0…50"},
                 {4, std::nan(""), "the Halftone Pattern contrast must be 0…50"}};
  for (const Case& c : refused) {
    std::string error;
    EXPECT_FALSE(halftone_pattern_u8(src.view(), dst.view(), {0, 0, 24, 24}, c.size, c.contrast, HalftoneShape::line, 0,
                                     255, &error));
    EXPECT_EQ(error, c.message);
  }
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(576, 9));
  // Lines of period 12 over mid-grey: the pattern is 1 on row 0 and 0 on row
  // 6, so those take ink and paper; between, a blend that falls with it.
  ASSERT_TRUE(halftone_pattern_u8(src.view(), dst.view(), {0, 0, 24, 24}, 12, -0.0, HalftoneShape::line, 10, 240, nullptr));
  // Mid-grey is a tone of about 0.502. On row 0 the pattern 1 gives (1 - 0.502) * 8 + 0.5, clamped
  // to 1, hence ink 10; on row 6 the pattern 0 gives a negative value, clamped to 0, hence paper
  // 240. Row 12 starts the next period.
  EXPECT_EQ(dst.at(0, 5), 10);
  EXPECT_EQ(dst.at(6, 5), 240);
  EXPECT_EQ(dst.at(12, 17), 10);
  // Traced: level is 0.5, the pattern |0.5 - 1| lies 0.00196 below the tone, so t is about 0.484
  // and 240 - 230 * 0.484 is 128.6, stored as 129.
  const double tone = 128 / 255.0, level = 2.0 * 3 / 12;  // row 3 is halfway down the ramp
  const double t = std::clamp((std::fabs(level - 1) - tone) * 8 + 0.5, 0.0, 1.0);
  EXPECT_EQ(dst.at(3, 0), static_cast<int>(std::floor(240 + (10 - 240) * t + 0.5)));
  // For round shapes only the trend is pinned: ink is 0 and paper 255, so counting samples below
  // 128 measures the inked area, which must be larger for the darker source.
  for (const HalftoneShape shape : {HalftoneShape::circle, HalftoneShape::dot}) {
    Plane8T dark(24, 24, 10), light(24, 24, 245), a(24, 24), b(24, 24);
    ASSERT_TRUE(halftone_pattern_u8(dark.view(), a.view(), {0, 0, 24, 24}, 6, 5, shape, 0, 255, nullptr));
    ASSERT_TRUE(halftone_pattern_u8(light.view(), b.view(), {0, 0, 24, 24}, 6, 5, shape, 0, 255, nullptr));
    int ink_dark = 0, ink_light = 0;
    for (int i = 0; i < 576; ++i) ink_dark += a.pixels()[static_cast<std::size_t>(i)] < 128;
    for (int i = 0; i < 576; ++i) ink_light += b.pixels()[static_cast<std::size_t>(i)] < 128;
    EXPECT_GT(ink_dark, ink_light) << static_cast<int>(shape);
  }
}

// The second case breaks both length and angle and expects the length message, which fixes the
// order of those two checks.
TEST(LongShadow, checks_in_order_and_copies_when_idle) {
  Plane8T src(16, 16), dst(16, 16, 1), other(15, 16);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  struct Case {
    bool mismatched;
    double angle;
    int length, opacity;
    const char* message;
  } refused[] = {{true, 0, 10, 50, "the Long Shadow coverage plane does not match the source plane"},
                 {false, 361, 501, 50, "the Long Shadow length must be 0…500 px"},
                 {false, -361, 10, 50, "the Long Shadow angle must be \u2212360…360°"},
                 {false, std::nan(""), 10, 50, "the Long Shadow angle must be \u2212360…360°"},
                 {false, 0, 10, 101, "the Long Shadow opacity must be 0…100 %"},
                 {false, 0, -1, 50, "the Long Shadow length must be 0…500 px"}};
  for (const Case& c : refused) {
    std::string error;
    EXPECT_FALSE(long_shadow_u8(c.mismatched ? other.view() : src.view(), src.view(), dst.view(), {0, 0, 16, 16}, c.angle,
                                c.length, 0, c.opacity, true, &error));
    EXPECT_EQ(error, c.message);
  }
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(256, 1));
  // Either a length of 0 or an opacity of 0 makes the call a plain copy. Coverage and source are
  // the same plane here, so both output modes must give the same bytes, shifted by the rect's top
  // 2 and left 3.
  for (const auto& [length, opacity] : {std::pair{0, 100}, std::pair{30, 0}}) {
    for (const bool out : {true, false}) {
      ASSERT_TRUE(long_shadow_u8(src.view(), src.view(), dst.view(), {2, 3, 12, 14}, 77, length, 0, opacity, out, nullptr));
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 11; ++x) ASSERT_EQ(dst.at(y, x), src.at(y + 2, x + 3));
    }
  }
}

TEST(LongShadow, the_shadow_falls_away_from_the_light_behind_the_pixels) {
  // One opaque dot on a transparent plane; the default 315 degrees casts its
  // shadow to the lower right, nothing upward or to the left.
  Plane8T coverage(20, 20, 0), colour(20, 20, 200), out(20, 20), alpha(20, 20);
  coverage.at(5, 5) = 255;
  ASSERT_TRUE(long_shadow_u8(coverage.view(), coverage.view(), alpha.view(), {0, 0, 20, 20}, 315, 8, 0, 100, true, nullptr));
  // Along the diagonal, (8, 8) is about 4.2 px and (10, 10) about 7.1 px from the dot, both within
  // the length of 8, while (15, 15) is about 14.1 px away. (5, 12) is only 7 px away but off the
  // shadow's direction.
  EXPECT_EQ(alpha.at(5, 5), 255);
  EXPECT_EQ(alpha.at(8, 8), 255);
  EXPECT_EQ(alpha.at(10, 10), 255);
  EXPECT_EQ(alpha.at(2, 2), 0);
  EXPECT_EQ(alpha.at(5, 12), 0);
  EXPECT_EQ(alpha.at(15, 15), 0);  // beyond the length
  // Colour behind: the shadow colour where only the shadow covers, the
  // pixel itself where it is opaque; half opacity gives half the coverage.
  ASSERT_TRUE(long_shadow_u8(coverage.view(), colour.view(), out.view(), {0, 0, 20, 20}, 315, 8, 30, 100, false, nullptr));
  EXPECT_EQ(out.at(5, 5), 200);
  EXPECT_EQ(out.at(8, 8), 30);
  EXPECT_EQ(out.at(2, 2), 200);  // uncovered: the source as it is
  ASSERT_TRUE(long_shadow_u8(coverage.view(), coverage.view(), alpha.view(), {0, 0, 20, 20}, 315, 8, 0, 50, true, nullptr));
  // Half of 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(alpha.at(8, 8), 128);
}

}  // namespace
}  // namespace photodoc::fast

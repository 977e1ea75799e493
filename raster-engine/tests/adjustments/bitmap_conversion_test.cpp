/*
 * Checks the conversions between 8-bit grey planes and black-and-white planes that hold only 0 and
 * 255. Most tests feed a flat grey or a ramp, run one conversion and count the white samples,
 * since the share of white is what must match the grey level. Small planes with known cells pin
 * single pixels where the rule is exact. Refused calls are checked for their message, in some
 * cases with two faults at once to fix which check comes first, or with a prefilled output that
 * must stay as it was.
 */
#include "raster-engine/modes/bitmap_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

int whites(const Plane8T& p) {
  int n = 0;
  for (std::uint8_t v : p.pixels()) n += v == 255;
  return n;
}

// Stops at the first sample that is neither black nor white; a plane without samples counts as
// two-level.
bool two_level(const Plane8T& p) {
  for (std::uint8_t v : p.pixels())
    if (v != 0 && v != 255) return false;
  return true;
}

TEST(BitmapConversion, threshold_and_pattern_dither_split_greys_as_told) {
  Plane8T ramp(1, 256), out(1, 256);
  // Each column's grey equals its index, so out.at(0, x) is the decision for grey x. White starts
  // at 128, which leaves the 128 levels 128..255 white.
  ramp.fill([](int, int x) { return static_cast<std::uint8_t>(x); });
  ASSERT_TRUE(bitmap_threshold50(ramp.ref(), out.ref(), nullptr));
  EXPECT_EQ(out.at(0, 127), 0);
  EXPECT_EQ(out.at(0, 128), 255);
  EXPECT_EQ(whites(out), 128);

  // An 8 x 8 plane counts white pixels out of 64. Grey 128 gives half of them, 2 already lights
  // one pixel, and 254 lights all 64 just as 255 does.
  struct Case {
    int grey, white;
  } cases[] = {{255, 64}, {0, 0}, {128, 32}, {254, 64}, {2, 1}};
  for (const Case& c : cases) {
    Plane8T flat(8, 8, static_cast<std::uint8_t>(c.grey)), cell(8, 8);
    ASSERT_TRUE(bitmap_pattern_dither(flat.ref(), cell.ref(), nullptr));
    EXPECT_EQ(whites(cell), c.white) << c.grey;
  }
}

TEST(BitmapConversion, custom_pattern_of_one_white_pixel_whitens_every_nonzero_grey) {
  Plane8T ramp(3, 256), out(3, 256);
  ramp.fill([](int, int x) { return static_cast<std::uint8_t>(x); });
  const std::uint8_t white = 255;
  ASSERT_TRUE(bitmap_custom_pattern(ramp.ref(), out.ref(), &white, 1, 1, nullptr));
  EXPECT_EQ(out.at(1, 0), 0);
  // Column 0 is the one black pixel of each row, so 3 rows keep 255 whites each.
  EXPECT_EQ(whites(out), 3 * 255);

  std::string error;
  // The empty plane is unusable as well, yet the message is about the pattern: the pattern is
  // checked before the planes. The next call passes a pattern and so reaches the plane check.
  EXPECT_FALSE(bitmap_custom_pattern(PlaneRef8{}, out.ref(), nullptr, 1, 1, &error));
  EXPECT_EQ(error, "Custom Pattern needs a defined pattern");
  EXPECT_FALSE(bitmap_custom_pattern(PlaneRef8{}, out.ref(), &white, 1, 1, &error));
  EXPECT_EQ(error, "Gray → Bitmap: bad planes");
}

TEST(BitmapConversion, threshold_screen_checks_planes_then_matrix) {
  Plane8T src(4, 4, 100), dst(4, 4, 7), other(3, 4);
  const std::uint16_t t[2] = {0, 256};
  std::string error;
  // Both the 3-row output and the null matrix are wrong here, and the plane message wins.
  EXPECT_FALSE(bitmap_threshold_screen(src.ref(), other.ref(), nullptr, 0, 0, &error));
  EXPECT_EQ(error, "Gray → Bitmap: bad planes");
  EXPECT_FALSE(bitmap_threshold_screen(src.ref(), dst.ref(), t, 0, 1, &error));
  EXPECT_EQ(error, "Gray → Bitmap: empty threshold matrix");
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(16, 7));
  // The matrix is 2 wide and 1 high, so it repeats along x. Grey 100 reaches threshold 0 in the
  // even columns, while no 8-bit sample can reach 256 in the odd ones.
  ASSERT_TRUE(bitmap_threshold_screen(src.ref(), dst.ref(), t, 2, 1, &error));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.at(2, x), x % 2 == 0 ? 255 : 0);
}

TEST(BitmapConversion, floyd_steinberg_scales_errors_by_amount_and_other_methods_go_through_dither) {
  Plane8T flat(32, 32, 100), full(32, 32), half(32, 32), over(32, 32);
  ASSERT_TRUE(gray_to_bitmap(flat.ref(), full.ref(), DitherMethod::floyd_steinberg, 100, true, nullptr));
  // An amount of 250 acts as 100, so its plane must equal the full one, while 50 must give another
  // pattern.
  ASSERT_TRUE(gray_to_bitmap(flat.ref(), over.ref(), DitherMethod::floyd_steinberg, 250, true, nullptr));
  ASSERT_TRUE(gray_to_bitmap(flat.ref(), half.ref(), DitherMethod::floyd_steinberg, 50, true, nullptr));
  EXPECT_EQ(full.pixels(), over.pixels());
  EXPECT_NE(full.pixels(), half.pixels());
  EXPECT_TRUE(two_level(full));
  // Grey 100 should whiten 100 / 255 = 39.2% of the 1024 pixels, about 402; the tolerance of 0.02
  // allows some 20 pixels either way.
  EXPECT_NEAR(whites(full) / 1024.0, 100 / 255.0, 0.02);

  Plane8T zero(32, 32), threshold(32, 32);
  // With amount 0 no error reaches the neighbours, so each pixel is decided alone, as by the plain
  // threshold.
  ASSERT_TRUE(gray_to_bitmap(flat.ref(), zero.ref(), DitherMethod::floyd_steinberg, 0, true, nullptr));
  ASSERT_TRUE(bitmap_threshold50(flat.ref(), threshold.ref(), nullptr));
  EXPECT_EQ(zero.pixels(), threshold.pixels());
  // The remaining methods are addressed by number. Only their success and a two-level result are
  // asked for, not a certain pattern.
  for (int m = 2; m <= 13; ++m) {
    Plane8T out(32, 32);
    ASSERT_TRUE(gray_to_bitmap(flat.ref(), out.ref(), static_cast<DitherMethod>(m), 100, true, nullptr));
    EXPECT_TRUE(two_level(out)) << m;
  }
}

TEST(BitmapConversion, halftone_takes_exact_cells_on_the_pixel_grid_and_a_tile_otherwise) {
  // 300 ppi at 75 lpi, angle 0: 4 x 4 cells, so the screen repeats every 4 pixels.
  Plane8T ramp(64, 64), exact(64, 64);
  ramp.fill([](int y, int x) { return static_cast<std::uint8_t>((x + y) * 2); });
  ASSERT_TRUE(bitmap_halftone_screen(ramp.ref(), exact.ref(), 300, 75, 0, 0, nullptr));
  Plane8T flat(8, 8, 128), cells(8, 8);
  ASSERT_TRUE(bitmap_halftone_screen(flat.ref(), cells.ref(), 300, 75, 0, 0, nullptr));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(cells.at(y, x), cells.at(y % 4, x % 4));
  EXPECT_EQ(whites(cells), 32);  // 16 thresholds spread over 1..255: half of them at grey 128

  for (double angle : {45.0, 0.0}) {
    // 300 / 80 = 3.75 pixels is no whole cell, and the other case is turned by 45 degrees, so
    // neither fits the pixel grid. Black and white must still come out solid over all 32 x 32 =
    // 1024 pixels.
    const double frequency = angle == 0 ? 80 : 75;
    for (int grey : {0, 255}) {
      Plane8T g(32, 32, static_cast<std::uint8_t>(grey)), out(32, 32);
      ASSERT_TRUE(bitmap_halftone_screen(g.ref(), out.ref(), 300, frequency, angle, 0, nullptr));
      EXPECT_EQ(whites(out), grey == 255 ? 1024 : 0) << angle << " " << grey;
    }
  }
  // A tile screen keeps a grey ramp's level on average.
  Plane8T mid(128, 128, 64), tiled(128, 128);
  ASSERT_TRUE(bitmap_halftone_screen(mid.ref(), tiled.ref(), 300, 60, 45, 0, nullptr));
  EXPECT_NEAR(whites(tiled) / 16384.0, 64 / 255.0, 0.05);
}

TEST(BitmapConversion, exact_cells_above_128_pixels_keep_their_centre_black_even_at_white) {
  // 300 / 20 = 15-pixel cells (225 pixels): the first-ranked pixel gets 256.
  Plane8T white(15, 15, 255), out(15, 15);
  ASSERT_TRUE(bitmap_halftone_screen(white.ref(), out.ref(), 300, 20, 90, 0, nullptr));
  EXPECT_LT(whites(out), 225);
  // A threshold of 256 lies above the largest sample, so the middle pixel of the 15 x 15 cell
  // stays black at grey 255.
  EXPECT_EQ(out.at(7, 7), 0);
}

TEST(BitmapConversion, halftone_refuses_missing_frequency_or_resolution) {
  Plane8T g(4, 4, 9), out(4, 4, 1);
  // A zero frequency, a zero resolution and a negative resolution share one message, which names
  // the frequency.
  for (const auto& [res, freq] : {std::pair{300.0, 0.0}, std::pair{0.0, 60.0}, std::pair{-1.0, 60.0}}) {
    std::string error;
    EXPECT_FALSE(bitmap_halftone_screen(g.ref(), out.ref(), res, freq, 0, 0, &error));
    EXPECT_EQ(error, "Halftone Screen frequency must be > 0");
  }
  std::string error;
  EXPECT_FALSE(bitmap_halftone_screen(g.ref(), out.ref(), 300, 60, std::nan(""), 0, &error));
  EXPECT_EQ(error, "Halftone Screen angle must be a finite number of degrees");
  // None of the four refused calls wrote to the output: it still holds its 1s.
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(16, 1));
}

TEST(BitmapConversion, spot_rank_runs_from_one_at_the_lowest_value_to_zero_at_the_highest) {
  for (int shape = 0; shape < 6; ++shape) {
    // Values far outside the spot function's range are held at the ends, so -10 and 10 give
    // exactly the ranks 1 and 0.
    EXPECT_NEAR(spot_rank(shape, -10), 1, 1e-12) << shape;
    EXPECT_NEAR(spot_rank(shape, 10), 0, 1e-12) << shape;
    EXPECT_GT(spot_rank(shape, 0.5), spot_rank(shape, 0.9)) << shape;
  }
  // Round: the share of the cell above 1 - r²/2 is the disc of radius r, π r² / 4.
  EXPECT_NEAR(spot_rank(0, 1 - 0.5 * 0.5 / 2), M_PI * 0.25 / 4, 0.002);
  // An unknown shape number falls back to shape 5.
  EXPECT_EQ(spot_rank(42, 0.3), spot_rank(5, 0.3));
}

TEST(BitmapConversion, bitmap_to_gray_averages_whole_blocks) {
  Plane8T bits(5, 5, 255), grey(2, 2);
  bits.at(0, 0) = 0;
  bits.at(1, 1) = 100;
  ASSERT_TRUE(bitmap_to_gray(bits.ref(), 2, grey.ref(), nullptr));
  // In the first block 0 and 100 both count as full black, 2 * 255 = 510, which gives 255 - 128 =
  // 127. The fifth row and column fill no 2 x 2 block and are left out.
  EXPECT_EQ(grey.at(0, 0), 255 - (510 + 2) / 4);
  EXPECT_EQ(grey.at(1, 1), 255);
  std::string error;
  EXPECT_FALSE(bitmap_to_gray(bits.ref(), 17, grey.ref(), &error));
  EXPECT_EQ(error, "Size Ratio must be 1…16");
  Plane8T wrong(3, 2);
  EXPECT_FALSE(bitmap_to_gray(bits.ref(), 2, wrong.ref(), &error));
  EXPECT_EQ(error, "Bitmap → Gray: bad planes");
}

TEST(BitmapConversion, sizes_scale_between_resolutions_rounding_half_up) {
  // The size is multiplied by the new resolution over the old: 1000 * 72 / 300 = 240. Without
  // usable resolutions it stays as it is.
  EXPECT_EQ(scaled_size(1000, 300, 72), 240);
  EXPECT_EQ(scaled_size(1000, 0, 0), 1000);
  EXPECT_EQ(scaled_size(3, 2, 1), 2);  // 1.5 rounds up
  // The target resolution is capped, so 1e9 gives the same size as 30000.
  EXPECT_EQ(scaled_size(100, 72, 1e9), scaled_size(100, 72, 30000));
  EXPECT_EQ(reduced_size(1000, 3), 333);
  // A ratio of 0 yields size 0.
  EXPECT_EQ(reduced_size(1000, 0), 0);
}

}  // namespace
}  // namespace photodoc::fast

/*
 * Checks threshold matrices and halftone defaults by comparing them with each other and with
 * hand-written numbers. The ready-made dither matrices are pinned first. They then serve as the
 * reference for matrices built into caller buffers and, through tie-breaking, for the spot ranks.
 * Refused calls get buffers prefilled with a marker byte, so a partial write would show.
 */
#include "raster-colour/dither_matrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace photodoc::color {
namespace {

std::vector<int> as_ints(const std::uint8_t* m, int n) { return std::vector<int>(m, m + n); }

TEST(DitherMatrices, bayer_matrices_follow_the_recursive_rule) {
  // Each doubling takes four times the smaller matrix and adds 0, 2, 3 or 1 per quadrant. The top
  // right quadrant of the 4 x 4 is thus 4 * {0, 2, 3, 1} + 2 = {2, 10, 14, 6}.
  EXPECT_EQ(as_ints(dither_matrix(2), 4), (std::vector<int>{0, 2, 3, 1}));
  EXPECT_EQ(as_ints(dither_matrix(4), 16),
            (std::vector<int>{0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5}));
  for (int side : {2, 4, 8, 16}) {
    std::vector<int> values = as_ints(dither_matrix(side), side * side);
    std::sort(values.begin(), values.end());
    std::vector<int> expected(static_cast<std::size_t>(side * side));
    std::iota(expected.begin(), expected.end(), 0);
    // Sorted values must be 0 to side * side - 1 with no gap or repeat.
    EXPECT_EQ(values, expected) << side;
  }
}

TEST(DitherMatrices, dither_matrix_picks_the_side_that_holds_the_request) {
  struct Case {
    int asked, side;
  } cases[] = {{-3, 2}, {0, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {100, 16}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> built(static_cast<std::size_t>(c.side * c.side));
    ASSERT_TRUE(build_bayer_matrix(c.side, built));
    EXPECT_EQ(as_ints(dither_matrix(c.asked), c.side * c.side), as_ints(built.data(), c.side * c.side)) << c.asked;
  }
}

TEST(DitherMatrices, build_bayer_matrix_refuses_an_output_too_small_for_the_next_power_of_two) {
  std::vector<std::uint8_t> out(16, 0xEE);
  // Size 3 needs the 4 x 4 matrix: 9 bytes are not enough, and nothing is written.
  EXPECT_FALSE(build_bayer_matrix(3, std::span<std::uint8_t>(out.data(), 9)));
  EXPECT_EQ(out, std::vector<std::uint8_t>(16, 0xEE));
  EXPECT_TRUE(build_bayer_matrix(3, out));
  EXPECT_EQ(as_ints(out.data(), 16), as_ints(dither_matrix(4), 16));

  std::uint8_t one = 0xEE;
  EXPECT_TRUE(build_bayer_matrix(1, std::span<std::uint8_t>(&one, 1)));
  EXPECT_EQ(one, 0);
  // Side 32 would need values up to 1023, which bytes cannot hold.
  std::vector<std::uint8_t> big(32 * 32);
  // The buffer has all 1024 bytes, so the refusal comes from the side, not the room.
  EXPECT_FALSE(build_bayer_matrix(17, big));
}

TEST(DitherMatrices, spot_functions_have_their_symmetries) {
  const double points[][2] = {{0.3, -0.7}, {-0.9, 0.2}, {0.5, 0.5}, {0, 1}};
  for (const auto& p : points) {
    const double x = p[0], y = p[1];
    EXPECT_DOUBLE_EQ(spot_function(2, x, y), spot_function(2, -0.123, y)) << "Line ignores x";
    for (int shape : {0, 3, 4, 5}) EXPECT_DOUBLE_EQ(spot_function(shape, x, y), spot_function(shape, y, x)) << shape;
  }
  EXPECT_NE(spot_function(1, 0.3, -0.7), spot_function(1, -0.7, 0.3));
  EXPECT_DOUBLE_EQ(spot_function(0, 0, 0), 1);
  // An unknown shape gives 0 at the centre, where shape 0 gives 1.
  EXPECT_DOUBLE_EQ(spot_function(9, 0, 0), 0);
}

TEST(DitherMatrices, round_spot_ranks_grow_from_the_centre_with_ties_by_the_dither_matrix) {
  std::uint8_t m[16];
  ASSERT_TRUE(spot_threshold_matrix(4, 0, false, m));
  // These four cells are equally far from the centre, so the 4 x 4 dither matrix orders them: its
  // entries there are 1, 4, 11 and 14, which become ranks 0, 1, 2 and 3.
  EXPECT_EQ(m[2 * 4 + 2], 0);
  EXPECT_EQ(m[1 * 4 + 1], 1);
  EXPECT_EQ(m[2 * 4 + 1], 2);
  EXPECT_EQ(m[1 * 4 + 2], 3);

  std::vector<std::uint8_t> untouched(32 * 32, 0xAB);
  // A side of 6 is refused, not rounded up as build_bayer_matrix does with 3.
  EXPECT_FALSE(spot_threshold_matrix(6, 0, false, untouched));
  EXPECT_FALSE(spot_threshold_matrix(32, 0, false, untouched));
  EXPECT_FALSE(spot_threshold_matrix(8, 0, false, std::span<std::uint8_t>(untouched.data(), 63)));
  EXPECT_EQ(untouched, std::vector<std::uint8_t>(32 * 32, 0xAB));
}

TEST(DitherMatrices, default_screen_cell_is_the_rotated_round_rank_matrix) {
  std::uint8_t m[64];
  ASSERT_TRUE(spot_threshold_matrix(8, 0, true, m));
  EXPECT_EQ(as_ints(m, 64), as_ints(default_screen_cell(), 64));
  EXPECT_EQ(default_screen_cell()[0], 0);
  EXPECT_EQ(default_screen_cell()[63], 3);
}

TEST(DitherMatrices, default_screens_are_53_lpi_round_at_the_process_angles) {
  const HalftoneScreen* s = default_halftone_screens();
  const double angles[4] = {90 + std::atan(1.0 / 3) * 180 / M_PI, 180 - std::atan(1.0 / 3) * 180 / M_PI, 90, 45};
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(s[k].frequency, 53);
    EXPECT_EQ(s[k].shape, 0);
    EXPECT_NEAR(s[k].angle, angles[k], 1e-12);
  }
  // The literal checks the formula above: 90 + 18.4349... degrees.
  EXPECT_NEAR(s[0].angle, 108.43494882292201, 1e-12);
}

}  // namespace
}  // namespace photodoc::color

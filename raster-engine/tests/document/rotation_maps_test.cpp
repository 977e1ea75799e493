/*
 * Checks the sizes, angles and coordinate maps behind plane rotation against values worked out by
 * hand. Angles are tenths of a degree, and rotation maps run from destination to source in
 * coordinates where the first sample has its centre at 0.5. Output sizes and angle folding come
 * first, then rotation maps, the half-pixel shift between coordinate systems, and maps given by
 * four corners.
 */
#include "raster-engine/geometry/rotation_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace photodoc::fast {
namespace {

TEST(RotatedSize, follows_the_bounding_rule_and_repeats_every_full_turn) {
  struct Row {
    int rows, cols, tenths, out_rows, out_cols;
  };
  // Away from quarter turns a side is the truncated bounding length plus 2, measured between
  // sample centres: 100 x 200 at 30 degrees gives 199 * 0.5 + 99 * 0.866 = 185.2, so 187 rows.
  // Quarter turns just keep or swap the sides.
  for (const Row& r : {Row{100, 200, 300, 187, 223}, Row{100, 200, 900, 200, 100}, Row{100, 200, -900, 200, 100},
                       Row{100, 200, 2700, 200, 100}, Row{100, 200, -2700, 200, 100}, Row{100, 200, 3600, 100, 200},
                       Row{100, 200, -3600, 100, 200}, Row{100, 200, 1800, 100, 200}, Row{100, 200, 0, 100, 200},
                       Row{100, 200, 3900, 187, 223}, Row{10, 10, 450, 14, 14}, Row{1, 1, 450, 2, 2}}) {
    std::int32_t rows = 0, cols = 0;
    ASSERT_TRUE(rotated_size(r.rows, r.cols, r.tenths, &rows, &cols)) << r.tenths;
    EXPECT_EQ(rows, r.out_rows) << r.tenths;
    EXPECT_EQ(cols, r.out_cols) << r.tenths;
  }
  std::int32_t rows = 0, cols = 0;
  EXPECT_FALSE(rotated_size(0, 10, 300, &rows, &cols));
  EXPECT_FALSE(rotated_size(10, -1, 300, &rows, &cols));
}

TEST(AngleToTenths, rounds_folds_and_refuses_non_finite_and_full_turns) {
  struct Row {
    double degrees;
    int tenths;
  };
  // Results lie above -1800 and up to 1800, so 270 becomes -900 and -180 becomes 1800. Halves
  // round away from zero: 0.05 gives 1 and -0.05 gives -1.
  for (const Row& r : {Row{90.04, 900}, Row{-90, -900}, Row{270, -900}, Row{-270, 900}, Row{180, 1800},
                       Row{-180, 1800}, Row{0.05, 1}, Row{-0.05, -1}, Row{359.9, -1}, Row{17, 170}}) {
    std::int32_t t = 12345;
    ASSERT_TRUE(angle_to_tenths(r.degrees, &t)) << r.degrees;
    EXPECT_EQ(t, r.tenths) << r.degrees;
  }
  std::int32_t t = 0;
  for (double bad : {360.0, -360.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(angle_to_tenths(bad, &t)) << bad;
  }
}

TEST(RotationMap, zero_is_the_identity_and_centres_map_onto_centres) {
  const GeoMap zero = rotation_map(37, 58, 0);
  EXPECT_EQ(zero.kind, kAffine);
  const double identity[6] = {1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(zero.m[i], identity[i], 1e-12);
  // Any angle sends the destination centre to the source centre (no residual
  // correction for positive residuals).
  std::int32_t rows = 0, cols = 0;
  ASSERT_TRUE(rotated_size(100, 200, 300, &rows, &cols));
  const GeoMap map = rotation_map(100, 200, 300);
  // The destination centre comes from these untruncated extents; half of rows and cols would miss
  // the source centre (100, 50).
  const double h = 199 * 0.5 + 99 * std::cos(M_PI / 6), w = 199 * std::cos(M_PI / 6) + 99 * 0.5;
  double sx = 0, sy = 0;
  ASSERT_TRUE(map_point(map, w / 2 + 0.5, h / 2 + 0.5, &sx, &sy));
  EXPECT_NEAR(sx, 100, 1e-9);
  EXPECT_NEAR(sy, 50, 1e-9);
  // With no source samples the map falls back to the identity.
  GeoMap empty = rotation_map(0, 5, 300);
  EXPECT_EQ(empty.m[2], 0);
  EXPECT_EQ(empty.m[0], 1);
}

TEST(RotationMap, only_a_negative_residual_shifts_the_destination_centre) {
  const double h = 99 * std::sin(M_PI / 180) + 99 * std::cos(M_PI / 180);
  const double w = h;
  double sx = 0, sy = 0;
  ASSERT_TRUE(map_point(rotation_map(100, 100, 10), w / 2 + 0.5, h / 2 + 0.5, &sx, &sy));
  EXPECT_NEAR(sx, 50, 1e-9);
  // At -1 degree h is about 100.713, so the gap to 101 is 0.287 and the shift about -0.005, along
  // x only.
  const double delta = -std::tan(M_PI / 180) * (std::ceil(h) - h);
  ASSERT_TRUE(map_point(rotation_map(100, 100, -10), w / 2 + 0.5 + delta, h / 2 + 0.5, &sx, &sy));
  EXPECT_NEAR(sx, 50, 1e-9);
  EXPECT_NEAR(sy, 50, 1e-9);
}

TEST(CenterGeoMap, moves_affine_and_quad_maps_between_corner_and_centre_coordinates) {
  GeoMap scale;
  const double m[9] = {2, 0, 0, 0, 3, 0, 0, 0, 1};
  std::copy(m, m + 9, scale.m);
  const GeoMap centred = center_geo_map(scale);
  // x' = 2x - 1 + 1/2: the corner map applied about pixel centres.
  EXPECT_DOUBLE_EQ(centred.m[2], -0.5);
  // Likewise for y: 3 * -0.5 + 0.5 = -1.
  EXPECT_DOUBLE_EQ(centred.m[5], -1.0);
  EXPECT_DOUBLE_EQ(centred.m[8], 1.0);
  GeoMap quad;
  quad.kind = kQuad;
  const GeoMap moved = center_geo_map(quad);
  EXPECT_EQ(moved.quad[5], 0.5);
  EXPECT_EQ(moved.origin[0], 0.5);
}

TEST(CornerMaps, unit_square_is_a_scale_a_trapezoid_projective_and_collinear_corners_fail) {
  const double unit[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  const GeoMap scale = parallelogram_map(unit, 0, 0, 40, 30);
  EXPECT_EQ(scale.kind, kAffine);
  const double expected[9] = {40, 0, 0, 0, 30, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(scale.m[i], expected[i], 1e-12);

  const double trapezoid[8] = {10, 0, 30, 0, 40, 20, 0, 20};
  // A trapezoid gives a quad map here but a projective one from corner_map, which has to hit all
  // four corners.
  EXPECT_EQ(parallelogram_map(trapezoid, 0, 0, 1, 1).kind, kQuad);
  GeoMap projective;
  ASSERT_TRUE(corner_map(trapezoid, 5, 6, 100, 50, projective));
  EXPECT_EQ(projective.kind, kProjective);
  // The source rectangle starts at (5, 6) and is 100 wide and 50 high, its corners listed in the
  // same order as the trapezoid's.
  const double sources[8] = {5, 6, 105, 6, 105, 56, 5, 56};
  for (int k = 0; k < 4; ++k) {
    double sx = 0, sy = 0;
    ASSERT_TRUE(map_point(projective, trapezoid[2 * k], trapezoid[2 * k + 1], &sx, &sy));
    EXPECT_NEAR(sx, sources[2 * k], 1e-9);
    EXPECT_NEAR(sy, sources[2 * k + 1], 1e-9);
  }
  const double collinear[8] = {0, 0, 1, 1, 2, 2, 3, 3};
  GeoMap unused;
  // Corners on one line enclose no area, so no map exists; a source rectangle of zero width is
  // refused too.
  EXPECT_FALSE(corner_map(collinear, 0, 0, 10, 10, unused));
  EXPECT_FALSE(corner_map(unit, 0, 0, 0, 10, unused));
}

}  // namespace
}  // namespace photodoc::fast

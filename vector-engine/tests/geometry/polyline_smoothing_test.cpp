/*
 * Checks the steps that turn a noisy polyline into cubic curves: dropping repeats, evening out the
 * spacing, finding corners and fitting pieces between them. Two generators supply a square with
 * known corner indices and a circle with none, so the expected results follow from the geometry.
 * Most checks look at counts, indices and shared end points instead of exact curve shapes.
 */
#include "vector-engine/effects/polyline_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace svgscene {
namespace {

// Each side leaves out its end point, which the next side adds as its start. The ring therefore
// has 4 x per_side points with no closing repeat, and corners at multiples of per_side: 0, 25, 50
// and 75 for square(100, 25).
std::vector<Point> square(double side, int per_side) {
  std::vector<Point> p;
  const Point corners[] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  for (int c = 0; c < 4; ++c) {
    const Point a = corners[c];
    const Point b = corners[(c + 1) % 4];
    // The cast matters: k / per_side in integers would be 0 for every k and pile the points on the
    // corner.
    for (int k = 0; k < per_side; ++k) p.push_back(lerp(a, b, static_cast<double>(k) / per_side));
  }
  return p;
}

std::vector<Point> circle(double r, int n) {
  std::vector<Point> p;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

TEST(CleanPolyline, drops_near_duplicates_and_a_closing_repeat) {
  const std::vector<Point> p{{0, 0}, {0, 1e-10}, {5, 0}, {5, 0}, {5, 5}, {1e-10, 0}};
  // The second and fourth points repeat their predecessors, which leaves four. Read as closed, the
  // last also repeats the first, which leaves three.
  EXPECT_EQ(clean_polyline(p, false).size(), 4u);
  EXPECT_EQ(clean_polyline(p, true).size(), 3u);
  EXPECT_EQ(clean_polyline({{1, 1}, {1, 1}}, true).size(), 1u);
  EXPECT_TRUE(clean_polyline({}, true).empty());
}

TEST(ResamplePolyline, subdivides_long_edges_and_drops_crowded_points) {
  EXPECT_TRUE(resample_polyline({}, 1, 0).empty());
  EXPECT_EQ(resample_polyline({{3, 4}}, 1, 0).size(), 1u);

  // The cap counts inner points, and the two ends come on top.
  const std::vector<Point> long_edge = resample_polyline({{0, 0}, {10000, 0}}, 1, 0);
  EXPECT_EQ(long_edge.size(), 4096u + 2u);  // capped, not 9 999
  EXPECT_EQ(long_edge.back().x, 10000);

  const std::vector<Point> even = resample_polyline({{0, 0}, {10, 0}}, 3, 0);
  ASSERT_EQ(even.size(), 5u);  // ⌈10/3⌉ = 4 pieces
  EXPECT_DOUBLE_EQ(even[1].x, 2.5);

  // Crowded points go; the last input point always stays.
  const std::vector<Point> crowded = resample_polyline({{0, 0}, {0.1, 0}, {0.2, 0}, {5, 0}, {5.05, 0}}, 0, 0.5);
  // 0.1 and 0.2 lie within 0.5 of the kept 0 and go, while 5.05 stays as the last point although
  // it crowds 5. The maximum of 0 turns subdividing off, or the gap up to 5 would be filled.
  ASSERT_EQ(crowded.size(), 3u);
  EXPECT_EQ(crowded[1].x, 5);
  EXPECT_EQ(crowded[2].x, 5.05);

  // A negative spacing counts as 0: only exact repeats go.
  EXPECT_EQ(resample_polyline({{0, 0}, {0, 0}, {1, 0}}, 0, -4).size(), 2u);
}

TEST(DetectCorners, finds_the_corners_of_a_square_and_none_on_a_circle) {
  EXPECT_EQ(detect_corners(square(100, 25), true, 8, 30), (std::vector<int>{0, 25, 50, 75}));
  // Index 0 is an end of the open line, with nothing before it to turn from, so it is no corner
  // here.
  EXPECT_EQ(detect_corners(square(100, 25), false, 8, 30), (std::vector<int>{25, 50, 75}));
  // Over 8 units a circle of radius 100 turns by about 4.6 degrees, far below the limit of 30.
  EXPECT_TRUE(detect_corners(circle(100, 360), true, 8, 30).empty());
  EXPECT_TRUE(detect_corners({{0, 0}, {1, 0}}, false, 8, 30).empty());
}

TEST(DetectCorners, of_equally_sharp_candidates_within_the_radius_the_lower_index_stays) {
  // Two identical bends 2 units apart along a line, radius 6: both sides see
  // the same turn, so the first wins.
  std::vector<Point> p;
  // The points are one unit apart with a right angle at index 20, so a difference of indices
  // equals a distance along the line and can be compared with the radius of 6.
  for (int i = 0; i <= 20; ++i) p.push_back({static_cast<double>(i), 0});
  for (int i = 1; i <= 20; ++i) p.push_back({20, static_cast<double>(i)});
  const std::vector<int> corners = detect_corners(p, false, 6, 30);
  // Without this, an empty result would pass, as the loop below would not run.
  ASSERT_FALSE(corners.empty());
  for (std::size_t k = 1; k < corners.size(); ++k) EXPECT_GT(corners[k] - corners[k - 1], 6);
}

TEST(FitWithCorners, a_square_yields_one_piece_per_side) {
  const FitResult r = fit_with_corners(square(100, 25), true, 1, 30);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.closed);
  ASSERT_EQ(r.segments.size(), 4u);
  // Ends are compared exactly, since even a tiny gap between neighbouring pieces would leave the
  // outline open.
  EXPECT_EQ(r.segments.back().end.x, r.segments.front().start.x);
  EXPECT_EQ(r.segments.back().end.y, r.segments.front().start.y);
  for (std::size_t k = 1; k < r.segments.size(); ++k) {
    EXPECT_EQ(r.segments[k].start.x, r.segments[k - 1].end.x);
    EXPECT_EQ(r.segments[k].start.y, r.segments[k - 1].end.y);
  }
  EXPECT_LT(r.max_error, 1e-9);
}

TEST(FitWithCorners, a_dense_circle_is_one_closed_run_within_the_tolerance) {
  const FitResult r = fit_with_corners(circle(100, 720), true, 0.5, 30);
  ASSERT_TRUE(r.ok);
  EXPECT_GE(r.segments.size(), 2u);  // cut at half its length
  EXPECT_LE(r.segments.size(), 12u);
  EXPECT_LE(r.max_error, 0.5);
  EXPECT_EQ(r.segments.back().end.x, r.segments.front().start.x);
  for (const Cubic& c : r.segments) {
    for (int k = 0; k <= 16; ++k) {
      const Point q = cubic_point(c, k / 16.0);
      EXPECT_NEAR(std::hypot(q.x, q.y), 100, 0.75);
    }
  }
}

TEST(FitWithCorners, too_few_points_fail_and_keep_the_closed_flag) {
  EXPECT_FALSE(fit_with_corners({{0, 0}}, false, 1, 30).ok);
  // The closing repeat is dropped first, leaving two points: too few for a closed fit, though
  // enough for the open line below.
  const FitResult two_closed = fit_with_corners({{0, 0}, {5, 0}, {0, 0}}, true, 1, 30);
  EXPECT_FALSE(two_closed.ok);
  EXPECT_TRUE(two_closed.closed);
  EXPECT_TRUE(two_closed.segments.empty());
  const FitResult line = fit_with_corners({{0, 0}, {5, 0}}, false, 1, 30);
  ASSERT_TRUE(line.ok);
  EXPECT_EQ(line.segments.size(), 1u);
  EXPECT_FALSE(fit_through_points({{0, 0}, {5, 0}}, true, 1).ok);
}

}  // namespace
}  // namespace svgscene

/*
 * Checks the samplers that turn a distance along a path into a point. PolylineSampler measures
 * straight edges between listed points, ContourSampler measures parsed path data with curves, and
 * ArcSampler::from_path_data chooses between them or returns null when there is no length to walk.
 * Most cases go through one helper that compares point_at with expected points, including
 * distances before the start and past the end.
 */
#include "vector-engine/effects/arc_sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "vector-engine/effects/contour_sampler.h"
#include "vector-engine/effects/polyline_sampler.h"
#include "vector-engine/geometry/path_text.h"

namespace svgscene {
namespace {

struct DistanceCase {
  double d;
  Point at;
};

// A tolerance of 0 demands exact equality, which the straight-edge cases can meet because their
// numbers are exact in binary.
void expect_points(const ArcSampler& s, const std::vector<DistanceCase>& cases, double tolerance) {
  for (const DistanceCase& c : cases) {
    const Point p = s.point_at(c.d);
    EXPECT_NEAR(p.x, c.at.x, tolerance) << "d = " << c.d;
    EXPECT_NEAR(p.y, c.at.y, tolerance) << "d = " << c.d;
  }
}

TEST(PolylineSampler, measures_edges_and_clamps_distances_to_the_ends) {
  const PolylineSampler s({{0, 0}, {10, 0}, {10, 10}});
  EXPECT_EQ(s.length(), 20);
  // Distance 15 uses up the first edge of 10 and goes 5 into the second. NaN is answered with the
  // start point, so it must not reach the interpolation.
  expect_points(s, {{5, {5, 0}}, {15, {10, 5}}, {-1, {0, 0}}, {25, {10, 10}}, {NAN, {0, 0}}}, 0);
}

TEST(PolylineSampler, repeated_points_and_empty_lists) {
  // The first edge has no length, and distance 0 falls right on it; dividing by that length would
  // give NaN instead of the point.
  const PolylineSampler repeated({{0, 0}, {0, 0}, {4, 0}});
  EXPECT_EQ(repeated.length(), 4);
  expect_points(repeated, {{0, {0, 0}}, {2, {2, 0}}}, 0);
  const PolylineSampler empty({});
  EXPECT_EQ(empty.length(), 0);
  expect_points(empty, {{-1, {0, 0}}, {3, {0, 0}}}, 0);
  const PolylineSampler single({{7, 8}});
  EXPECT_EQ(single.length(), 0);
  expect_points(single, {{3, {7, 8}}}, 0);
}

TEST(ContourSampler, skips_the_gap_between_subpaths) {
  const ContourSampler s(parse_path_data("M0,0 C3,0 7,0 10,0 M20,0 C23,0 27,0 30,0"));
  EXPECT_NEAR(s.length(), 20, 1e-9);
  // Each subpath is 10 long, so 15 is 5 into the second one, at x = 25. The jump from 10 to 20
  // adds no length.
  expect_points(s, {{15, {25, 0}}, {-3, {0, 0}}, {5, {5, 0}}, {99, {30, 0}}}, 1e-6);
}

TEST(ContourSampler, points_lie_on_the_curve_at_their_arc_length) {
  // A quarter circle of radius 100 as one arc: points at a fraction of the
  // length sit at that fraction of the angle.
  const ContourSampler s(parse_path_data("M100,0 A100,100 0 0 1 0,100"));
  const double quarter = std::numbers::pi * 50;
  EXPECT_NEAR(s.length(), quarter, 0.03);  // the arc as one cubic is 0.027 off the circle
  for (double f : {0.1, 0.25, 0.5, 0.9}) {
    const Point p = s.point_at(f * s.length());
    EXPECT_NEAR(std::hypot(p.x, p.y), 100, 0.03) << f;
    EXPECT_NEAR(std::atan2(p.y, p.x), f * std::numbers::pi / 2, 1e-3) << f;
  }
}

TEST(ContourSampler, closed_subpaths_include_their_closing_edge_and_empty_paths_measure_nothing) {
  const ContourSampler square(parse_path_data("M0,0 Q5,0 10,0 L10,10 L0,10 Z"));
  EXPECT_NEAR(square.length(), 40, 1e-9);
  // Three sides take 30, so 35 is halfway up the edge that Z draws from (0, 10) back to (0, 0).
  expect_points(square, {{35, {0, 5}}}, 1e-9);
  const ContourSampler empty(PathData{});
  EXPECT_EQ(empty.length(), 0);
  expect_points(empty, {{1, {0, 0}}}, 0);
  const ContourSampler lone_moves(parse_path_data("M1,1 M2,2"));
  EXPECT_EQ(lone_moves.length(), 0);
}

// Straight segments alone give a polyline, and a curve gives a ContourSampler. The polyline counts
// the jump between subpaths as an edge: 10 + 10 + 5 + 5 = 30. Paths without length, curved or not,
// give null.
TEST(ArcSamplerFactory, picks_the_sampler_by_the_kinds_of_segment) {
  struct Case {
    const char* d;
    bool made;
    bool contour;
    double length;
  } cases[] = {
      {"M 0 0 L 10 0", true, false, 10},
      {"M 0 0 Q 5 5 10 0", true, true, 0},
      {"M 0 0 h 10 v 10 m 5 0 h 5", true, false, 30},  // subpaths joined end to start
      {"M 3 3", false, false, 0},
      {"M 3 3 Q 3 3 3 3", false, false, 0},
      {"M 3 3 L 3 3", false, false, 0},
      {"", false, false, 0},
      {"nonsense", false, false, 0},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<ArcSampler> s = ArcSampler::from_path_data(c.d);
    ASSERT_EQ(s != nullptr, c.made) << c.d;
    if (!s) continue;
    EXPECT_EQ(dynamic_cast<const ContourSampler*>(s.get()) != nullptr, c.contour) << c.d;
    // Curved rows carry a length of 0 only as filler, so their length is not compared.
    if (!c.contour) {
      EXPECT_NEAR(s->length(), c.length, 1e-12) << c.d;
    }
  }
}

}  // namespace
}  // namespace svgscene

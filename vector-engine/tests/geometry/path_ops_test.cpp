/*
 * Pins down the basic path geometry with values small enough to check by hand: boxes and matrices,
 * bounds, arcs turned into cubics, flattening, hit tests, distances and transforms. Paths are
 * mostly parsed from text, passed to one function and compared by number, while a few segments are
 * built field by field to reach special cases. Curve results are held to tight tolerances where
 * the answer is exact and to looser ones where it goes through flattening.
 */
#include "vector-engine/geometry/path_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"

namespace svgscene {
namespace {

void expect_rect(const Rect& r, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(r.x0, x0, 1e-9);
  EXPECT_NEAR(r.y0, y0, 1e-9);
  EXPECT_NEAR(r.x1, x1, 1e-9);
  EXPECT_NEAR(r.y1, y1, 1e-9);
}

TEST(RectAndMat, growing_boxes_and_composing_matrices) {
  Rect r;
  // A new box holds nothing, not even the origin: the first point added becomes both of its
  // corners.
  EXPECT_TRUE(r.empty());
  r.add_point(3, 4);
  expect_rect(r, 3, 4, 3, 4);
  r.add({-1, 10});
  expect_rect(r, -1, 4, 3, 10);
  // Uniting with an empty box changes nothing, and an empty box that is united takes over the
  // other; otherwise unset corners would leak into the result.
  r.unite(Rect{});
  expect_rect(r, -1, 4, 3, 10);
  Rect e;
  e.unite(r);
  expect_rect(e, -1, 4, 3, 10);

  // The right operand applies first.
  Mat3 m = Mat3::translate(10, 0) * Mat3::scale(2, 2);
  // (1, 1) is scaled to (2, 2) and then moved to (12, 2). The other order would give (22, 2).
  Point p = m.apply({1, 1});
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 2);
  EXPECT_TRUE(Mat3{}.is_identity());
  // The comparison is exact, without a tolerance, so even the smallest shift counts as a
  // transform.
  EXPECT_FALSE(Mat3::translate(0, 1e-300).is_identity());
  EXPECT_EQ(distance({0, 0}, {3, 4}), 5);
}

TEST(PathBounds, exact_for_curves_and_counting_lone_moves) {
  expect_rect(path_bounds(ellipse_path(50, 50, 10, 10)), 40, 40, 60, 60);
  // The height is 30t(1 - t), which peaks at 7.5 for t = 0.5. A box around the control points
  // would say 10.
  expect_rect(path_bounds(parse_path_data("M0 0 C0 10 10 10 10 0")), 0, 0, 10, 7.5);
  // The last move draws nothing but still stretches the box to (20, 20).
  expect_rect(path_bounds(parse_path_data("M0 0 L10 0 M20 20")), 0, 0, 20, 20);
  expect_rect(path_bounds(parse_path_data("M0 0 Q5 10 10 0")), 0, 0, 10, 5);
  EXPECT_TRUE(path_bounds(PathData{}).empty());
}

TEST(CubicExtrema, roots_inside_the_open_interval) {
  // The slope is proportional to 10(1 - 2t): its square term cancels out, so the root must come
  // from the linear case and not from a division by zero.
  std::vector<double> t = cubic_extrema(0, 10, 10, 0);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NEAR(t[0], 0.5, 1e-12);
  // Evenly spaced values have a constant slope and so no extremum.
  EXPECT_TRUE(cubic_extrema(0, 1, 2, 3).empty());
  // The slope is proportional to 6t² - 6t + 1, with roots near 0.21 and 0.79.
  EXPECT_EQ(cubic_extrema(0, 1, -1, 0).size(), 2u);
}

TEST(ArcToCubics, degenerate_arcs_and_half_circles) {
  PathSegment arc;
  arc.kind = SegmentKind::arc;
  arc.p0 = {10, 0};
  arc.rx = arc.ry = 5;
  arc.sweep = true;
  // An arc that ends where it starts draws nothing, as in SVG.
  EXPECT_TRUE(arc_to_cubics({10, 0}, arc).empty());

  PathSegment flat = arc;
  flat.rx = 0;
  std::vector<Cubic> straight = arc_to_cubics({0, 0}, flat);
  ASSERT_EQ(straight.size(), 1u);
  // A zero radius makes a straight line, written as a cubic with its first control point a third
  // of the way along.
  EXPECT_NEAR(straight[0].c1.x, 10.0 / 3, 1e-12);

  std::vector<Cubic> half = arc_to_cubics({0, 0}, arc);
  ASSERT_EQ(half.size(), 2u);
  // Compared exactly: the last cubic has to end on the given point and not on one computed through
  // sines, or the next segment would not join up.
  EXPECT_EQ(half.back().end.x, 10);
  EXPECT_EQ(half.back().end.y, 0);
  // Sweep runs clockwise on screen (y down): over the top.
  EXPECT_NEAR(half[0].end.x, 5, 1e-9);
  EXPECT_NEAR(half[0].end.y, -5, 1e-9);

  PathSegment small = arc;
  small.rx = small.ry = 1;  // radii too small: scaled up to reach
  std::vector<Cubic> scaled = arc_to_cubics({0, 0}, small);
  ASSERT_EQ(scaled.size(), 2u);
  // Ends 10 apart need a radius of 5, so a radius of 1 grows to 5 and the arc passes through the
  // same top as before.
  EXPECT_NEAR(scaled[0].end.y, -5, 1e-9);
}

TEST(Flatten, subpaths_become_polylines) {
  std::vector<Polyline> lines = flatten(parse_path_data("M0 0 L10 0 M20 20"), 0);
  // The lone move at the end makes no polyline, although it counts for the bounds.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 2u);

  std::vector<Polyline> closed = flatten(parse_path_data("M0 0 L10 0 L10 10 Z M20 0 L30 0"), 0.25);
  ASSERT_EQ(closed.size(), 2u);
  // Three corners and the start once more, since the close is written out as a point.
  ASSERT_EQ(closed[0].size(), 4u);
  EXPECT_EQ(closed[0].back().x, 0);

  std::vector<Polyline> circle = flatten(ellipse_path(0, 0, 100, 100), 0.25);
  ASSERT_EQ(circle.size(), 1u);
  for (Point p : circle[0]) EXPECT_NEAR(std::hypot(p.x, p.y), 100, 0.3);
}

TEST(Flatten, a_curve_overshooting_along_its_chord_keeps_its_tip) {
  // Controls on the chord's line but beyond its end: the curve reaches x ≈ 13.
  std::vector<Polyline> lines = flatten(parse_path_data("M0 0 C20 0 20 0 10 0"), 0.25);
  ASSERT_EQ(lines.size(), 1u);
  double reach = 0;
  for (Point p : lines[0]) reach = std::max(reach, p.x);
  // x(t) = 60t(1 - t) + 10t³ peaks near t = 0.59 at about 16.6. The curve never leaves the line of
  // its chord, so a flatness test that measures only the distance from that line would stop at
  // once and end at 10.
  EXPECT_GT(reach, 14.5);
  EXPECT_LT(path_distance(parse_path_data("M0 0 C20 0 20 0 10 0"), {15, 0}), 0.3);
}

TEST(Flatten, non_finite_curves_do_not_explode) {
  PathData path;
  PathSegment move;
  move.kind = SegmentKind::move;
  PathSegment cubic;
  cubic.kind = SegmentKind::cubic;
  cubic.p0 = {std::numeric_limits<double>::infinity(), 0};
  cubic.p1 = {0, std::numeric_limits<double>::quiet_NaN()};
  cubic.p2 = {10, 10};
  path.segments = {move, cubic};
  std::vector<Polyline> lines = flatten(path, 0.25);
  ASSERT_EQ(lines.size(), 1u);
  // Comparisons with NaN are false, so a subdivision that waits for a small error might never
  // stop. Just the start and the end are expected here.
  EXPECT_EQ(lines[0].size(), 2u);
}

TEST(PathContains, fill_rules_on_nested_squares) {
  PathData nested = parse_path_data("M0 0 H100 V100 H0 Z M25 25 H75 V75 H25 Z");
  // Both squares wind the same way, so the winding number in the middle is 2: not zero, hence
  // inside, but even, hence outside under even-odd.
  EXPECT_TRUE(path_contains(nested, {50, 50}, false));
  EXPECT_FALSE(path_contains(nested, {50, 50}, true));
  EXPECT_TRUE(path_contains(nested, {10, 50}, true));
  EXPECT_FALSE(path_contains(nested, {150, 50}, false));
  // Unclosed subpaths count as closed.
  EXPECT_TRUE(path_contains(parse_path_data("M0 0 L10 0 L10 10"), {8, 2}, false));
  EXPECT_TRUE(path_contains(ellipse_path(0, 0, 10, 10), {6, 6}, false));
  // Inside the bounding box but about 10.6 from the centre, so testing the box alone would get it
  // wrong.
  EXPECT_FALSE(path_contains(ellipse_path(0, 0, 10, 10), {7.5, 7.5}, false));
}

TEST(PathDistance, nearest_segment_or_infinity) {
  EXPECT_NEAR(path_distance(parse_path_data("M0 0 L10 0"), {5, 5}), 5, 1e-12);
  // Beyond the end of the line the distance is taken to its end point, 3 across and 4 down. An
  // endless line would give 4.
  EXPECT_NEAR(path_distance(parse_path_data("M0 0 L10 0"), {13, 4}), 5, 1e-12);
  EXPECT_NEAR(path_distance(ellipse_path(0, 0, 10, 10), {0, 0}), 10, 0.1);
  // A lone move has nothing to measure to, and infinity loses against the distance of a real path.
  EXPECT_TRUE(std::isinf(path_distance(parse_path_data("M5 5"), {0, 0})));
}

TEST(PathTransform, translation_keeps_arcs_and_other_matrices_replace_them) {
  PathData moved = parse_path_data("M0 0 A5 5 0 0 1 10 0 Z");
  moved.transform(Mat3::translate(3, 4));
  EXPECT_EQ(write_path_data(moved), "M 3 4 A 5 5 0 0 1 13 4 Z");

  PathData turned = parse_path_data("M0 0 A5 5 0 0 1 10 0 L10 10 Z");
  turned.transform(Mat3::rotate(90));
  // Move, two cubics for the half circle, line and close: the arc becomes two segments, so indexes
  // after it shift by one.
  ASSERT_EQ(turned.segments.size(), 5u);
  EXPECT_EQ(turned.segments[1].kind, SegmentKind::cubic);
  EXPECT_EQ(turned.segments[2].kind, SegmentKind::cubic);
  EXPECT_NEAR(turned.segments[2].p2.x, 0, 1e-9);
  EXPECT_NEAR(turned.segments[2].p2.y, 10, 1e-9);
  EXPECT_EQ(turned.segments[4].kind, SegmentKind::close);

  PathData zero_arc = parse_path_data("M1 1 A5 5 0 0 1 1 1");
  zero_arc.transform(Mat3::scale(2, 2));
  ASSERT_EQ(zero_arc.segments.size(), 2u);
  // An arc without length has no cubics to stand in for it, so a line takes its place and the
  // segment is not lost.
  EXPECT_EQ(zero_arc.segments[1].kind, SegmentKind::line);
  EXPECT_EQ(zero_arc.segments[1].p0.x, 2);
}

TEST(ToCubics, lines_quads_and_closes) {
  std::vector<Cubic> cubics = to_cubics(parse_path_data("M0 0 L3 0 Q6 3 9 0 Z"));
  // The close counts as a curve of its own, back to the start.
  ASSERT_EQ(cubics.size(), 3u);
  EXPECT_NEAR(cubics[0].c1.x, 1, 1e-12);
  // Raising a quadratic to a cubic moves two thirds of the way to its control point: 3 + 2/3 * 3 =
  // 5 across and 2/3 * 3 = 2 down.
  EXPECT_NEAR(cubics[1].c1.x, 5, 1e-12);
  EXPECT_NEAR(cubics[1].c1.y, 2, 1e-12);
  EXPECT_EQ(cubics[2].end.x, 0);
  // The end of a quadratic is its second point; the first is the control point.
  EXPECT_EQ(segment_end(parse_path_data("M0 0 Q1 1 2 3").segments[1]).y, 3);
}

}  // namespace
}  // namespace svgscene

/*
 * Runs the trim, roughen, hatch, corner rounding and pattern effects on small paths whose answers
 * can be worked out by hand. Input is parsed from path data or built as a simple shape, the effect
 * returns a new path, and the helpers reduce that to a length, a point or pairs of line ends to
 * compare. Requests that are refused or leave nothing come back as a path without segments, so the
 * tests look for that before they measure. The tests share no state and can run in any order.
 */
#include "vector-engine/effects/path_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vector-engine/geometry/contour_measure.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/tests/outline_measures.h"

namespace svgscene {
namespace {

// Adds up all contours, so a trim that comes out in two pieces counts both.
double total_length(const PathData& p) {
  double total = 0;
  for (const ContourMeasure& c : measure_contours(p, 1000)) total += c.length();
  return total;
}

// The path must have a segment, so callers assert that it is not empty first.
Point first_point(const PathData& p) { return p.segments.front().p0; }

// Takes the path as strict pairs of a move and a line, two segments at a time. A line that ran on
// from the previous one would shift the pairs and trip the kind checks.
std::vector<std::pair<Point, Point>> line_pairs(const PathData& p) {
  std::vector<std::pair<Point, Point>> lines;
  for (std::size_t i = 0; i + 1 < p.segments.size(); i += 2) {
    EXPECT_EQ(p.segments[i].kind, SegmentKind::move);
    EXPECT_EQ(p.segments[i + 1].kind, SegmentKind::line);
    lines.emplace_back(p.segments[i].p0, p.segments[i + 1].p0);
  }
  return lines;
}

TEST(TrimPath, fractions_are_fractions_of_length) {
  // An open L of length 100: 60 along x, then 40 down.
  const PathData ell = parse_path_data("M0 0 L60 0 L60 40");
  struct Case {
    bool complement;
    double start, stop;
    double length;  // -1: empty
    Point first;
  };
  // The path is 100 long, so fractions read as lengths. 0.25 to 0.75 starts at (25, 0), turns the
  // corner at 60 and ends at (60, 15), 50 in all. The complement of 0.2 to 0.8 keeps 0 to 20 and
  // 80 to 100, which is 40.
  const Case cases[] = {
      {false, -0.5, 2, -1, {}},       // the whole path is no trim
      {false, 0.7, 0.3, -1, {}},      // reversed
      {false, 0, 0.5, 50, {0, 0}},    // first half
      {true, 0, 0.5, 50, {50, 0}},    // second half
      {false, 0.25, 0.75, 50, {25, 0}},
      {true, 0, 1, -1, {}},           // nothing outside the whole
      {true, 0.2, 0.8, 40, {0, 0}},   // both ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.complement << " " << c.start << ".." << c.stop);
    const PathData out = trim_path(ell, c.complement, c.start, c.stop);
    // An expected empty result has no first point, so the row ends here.
    if (c.length < 0) {
      EXPECT_TRUE(out.segments.empty());
      continue;
    }
    ASSERT_FALSE(out.segments.empty());
    EXPECT_NEAR(total_length(out), c.length, 1e-3);
    EXPECT_NEAR(first_point(out).x, c.first.x, 1e-4);
    EXPECT_NEAR(first_point(out).y, c.first.y, 1e-4);
  }
}

TEST(TrimPath, spans_contours_and_keeps_curves) {
  // Two closed squares of perimeter 40 each: the middle half is the second
  // half of the first and the first half of the second.
  const PathData squares = parse_path_data("M0 0 H10 V10 H0 Z M20 0 H30 V10 H20 Z");
  // Of 80 in total the span runs from 20 to 60: from (10, 10) on the first square to (30, 10) on
  // the second.
  const PathData mid = trim_path(squares, false, 0.25, 0.75);
  EXPECT_NEAR(total_length(mid), 40, 1e-6);
  int moves = 0;
  for (const PathSegment& s : mid.segments) moves += s.kind == SegmentKind::move ? 1 : 0;
  // One move per piece: a line drawn across the gap between the squares would leave only one.
  EXPECT_EQ(moves, 2);

  const PathData circle = ellipse_path(0, 0, 10, 10);
  const PathData half = trim_path(circle, false, 0, 0.5);
  EXPECT_NEAR(total_length(half), std::acos(-1.0) * 10, 0.02);
  // The length alone would also pass for a fine polyline, so the kinds are checked to show that
  // the curves were cut and not flattened.
  for (const PathSegment& s : half.segments) EXPECT_NE(s.kind, SegmentKind::line);
}

TEST(RoughenPath, same_seed_same_path_within_deviation) {
  const PathData rect = rounded_rect_path(0, 0, 100, 50, 0, 0);
  const PathData a = roughen_path(rect, 7, 5, 2);
  const PathData b = roughen_path(rect, 7, 5, 2);
  const PathData c = roughen_path(rect, 8, 5, 2);
  // The outline is 300 long, so steps of 5 make about 60 points; 40 leaves room for how the steps
  // are rounded.
  ASSERT_GT(a.segments.size(), 40u);
  // Compared as written path data, which covers segment kinds and coordinates in one go.
  EXPECT_EQ(write_path_data(a), write_path_data(b));
  EXPECT_NE(write_path_data(a), write_path_data(c));
  EXPECT_EQ(a.segments.back().kind, SegmentKind::close);
  for (const PathSegment& s : a.segments) {
    // A close carries no point of its own to measure.
    if (s.kind == SegmentKind::close) continue;
    EXPECT_LE(path_distance(rect, s.p0), 2.0 + 1e-9);
  }
  // Refused parameters and contours too short to mangle.
  EXPECT_TRUE(roughen_path(rect, 7, 0, 2).segments.empty());
  EXPECT_TRUE(roughen_path(rect, 7, 5, -1).segments.empty());
  // Unlike refused parameters, a contour that is too short comes back as it was and not empty.
  EXPECT_EQ(write_path_data(roughen_path(parse_path_data("M0 0 L10 0"), 1, 5, 2)), "M 0 0 L 10 0");
}

TEST(HatchPath, lines_spacing_apart_across_the_fill) {
  const PathData square = rounded_rect_path(0, 0, 100, 100, 0, 0);
  const auto horizontal = line_pairs(hatch_path(square, false, 0, 10));
  ASSERT_GE(horizontal.size(), 9u);
  // Ten rows fit into a height of 100; nine are accepted too, for a row that falls on the border.
  ASSERT_LE(horizontal.size(), 10u);
  for (std::size_t i = 0; i < horizontal.size(); ++i) {
    const auto& [a, b] = horizontal[i];
    EXPECT_NEAR(a.y, b.y, 1e-9);
    if (i > 0) EXPECT_NEAR(a.y - horizontal[i - 1].first.y, 10, 1e-9);
    EXPECT_NEAR(a.x, 0, 0.25 + 1e-9);
    EXPECT_NEAR(b.x, 100, 0.25 + 1e-9);
  }
  const auto vertical = line_pairs(hatch_path(square, false, 90, 10));
  ASSERT_GE(vertical.size(), 9u);
  for (const auto& [a, b] : vertical) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    // A line may run up or down, hence the absolute value. The 0.5 is the 0.25 allowed at an end,
    // counted for both.
    EXPECT_NEAR(std::fabs(b.y - a.y), 100, 0.5 + 1e-9);
  }
  // A ring: even-odd leaves the hole out, nonzero fills it when both wind alike.
  const PathData ring = parse_path_data("M0 0 H100 V100 H0 Z M25 25 H75 V75 H25 Z");
  // A row between y = 25 and y = 75 breaks into two lines under even-odd, 0 to 25 and 75 to 100,
  // but stays one line under nonzero.
  EXPECT_GT(line_pairs(hatch_path(ring, true, 0, 10)).size(), line_pairs(hatch_path(ring, false, 0, 10)).size());
  // Away from the origin every row is there too.
  const auto inset = line_pairs(hatch_path(rounded_rect_path(20, 20, 60, 60, 0, 0), false, 0, 10));
  // The square spans y 20 to 80 and the rows lie at 25, 35, 45, 55, 65 and 75.
  ASSERT_EQ(inset.size(), 6u);
  EXPECT_NEAR(inset.front().first.y, 25, 1e-9);
  EXPECT_NEAR(inset.back().first.y, 75, 1e-9);
  EXPECT_TRUE(hatch_path(square, false, 0, 0).segments.empty());
  // Over a height of 100 this spacing would ask for 1e11 rows.
  EXPECT_TRUE(hatch_path(square, false, 0, 1e-9).segments.empty());  // too many rows to draw
}

TEST(RoundPathCorners, rounds_line_joins_and_keeps_curves) {
  const PathData circle = ellipse_path(50, 50, 20, 20);
  const PathData round = round_path_corners(circle, 5);
  ASSERT_FALSE(round.segments.empty());
  // The circle has no joins between lines, so nothing may be cut from it.
  EXPECT_NEAR(testing::exact_area(round), testing::exact_area(circle), 1e-6);

  // A closed square: four corners become quadratics, the area shrinks by the
  // corner cuts.
  const PathData square = parse_path_data("M0 0 L20 0 L20 20 L0 20 Z");
  const PathData rounded = round_path_corners(square, 5);
  int quads = 0;
  for (const PathSegment& s : rounded.segments) quads += s.kind == SegmentKind::quad ? 1 : 0;
  // Four and not three, because the join where the close meets the start is rounded as well.
  EXPECT_EQ(quads, 4);
  const double area = testing::exact_area(rounded);
  EXPECT_LT(area, 400);
  // Straight cuts 5 along both sides would take 5 * 5 / 2 = 12.5 from each corner. The curve bows
  // out towards the corner and takes less, so the area stays above 350.
  EXPECT_GT(area, 400 - 4 * 12.5);
  EXPECT_TRUE(round_path_corners(square, 0).segments.empty());
}

TEST(PatternAlongPath, stamps_every_advance) {
  const PathData line = parse_path_data("M0 0 L100 0");
  const PathData dot = parse_path_data("M-1 -1 H1 V1 H-1 Z");
  EXPECT_TRUE(pattern_along_path(line, dot, 0, false, 0, 0).segments.empty());
  // Phase 0 puts the first stamp at the start.
  const PathData upright = pattern_along_path(line, dot, 0, false, 10, 0);
  // The outline of the dot starts 1 to the left of its middle, so adding 1 gives the place of the
  // stamp on the line.
  std::vector<double> xs;
  for (const PathSegment& s : upright.segments)
    if (s.kind == SegmentKind::move) xs.push_back(s.p0.x + 1);
  // Stamps stand at 0, 10 and so on up to 90; the end of the line at 100 gets none.
  ASSERT_EQ(xs.size(), 10u);
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], 10.0 * i, 1e-9);

  // Following a vertical line turns the stamps by 90 degrees; bending keeps
  // them on the line.
  const PathData down = parse_path_data("M0 0 L0 100");
  const PathData arrow = parse_path_data("M0 0 L4 0 L0 1 Z");
  const PathData turned = pattern_along_path(down, arrow, 1, false, 50, 0);
  ASSERT_GE(turned.segments.size(), 2u);
  // The second segment is the first stamp's line to (4, 0). Turned to point down the path it has
  // to end at (0, 4).
  EXPECT_NEAR(turned.segments[1].p0.x, 0, 1e-9);
  EXPECT_NEAR(turned.segments[1].p0.y, 4, 1e-9);
  // The guide is a half circle of radius 50. Only the shape of the stamp may appear in the result,
  // so the guide's arc must not turn up there.
  const PathData bent = pattern_along_path(parse_path_data("M0 0 A50 50 0 0 1 100 0"), arrow, 2, false, 50, 0);
  ASSERT_FALSE(bent.segments.empty());
  for (const PathSegment& s : bent.segments) EXPECT_NE(s.kind, SegmentKind::arc);
}

}  // namespace
}  // namespace svgscene

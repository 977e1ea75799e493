/*
 * Checks the eraser's geometry along the way a stroke takes: the width is chosen, the pointer's
 * points become an outline, the outline is cut out of a path, and leftovers that are too small are
 * dropped. It also checks probes, points that can prove two fills overlap before a full cut is
 * computed; they may save work but must not change the result. Outcomes are judged by area, number
 * of subpaths and verdict, and the random shapes come from a fixed seed.
 */
#include "vector-engine/effects/eraser_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "vector-engine/geometry/path_booleans.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/tests/outline_measures.h"

namespace svgscene {
namespace {

// Each separate piece of a path begins with its own move, so this counts the pieces a cut leaves.
int moves(const PathData& p) {
  int n = 0;
  for (const PathSegment& s : p.segments) n += s.kind == SegmentKind::move ? 1 : 0;
  return n;
}

TEST(EraserGeometry, width_rule) {
  const ErasePlan zero = erase_stroke_plan(0, 1.5);
  EXPECT_EQ(zero.width, 20);
  EXPECT_EQ(zero.default_width, 20);
  EXPECT_EQ(zero.minimum, 20);
  // A width of zero or less takes the default, which depends on the second argument: 20 at 1.5 but
  // 40 at 4. A positive width stands even when it is smaller than the default, as 7 is in the next
  // line.
  EXPECT_EQ(erase_stroke_plan(-3, 4).width, 40);
  EXPECT_EQ(erase_stroke_plan(7, 1.5).width, 7);
}

TEST(EraserGeometry, click_is_a_disc_and_a_drag_a_round_ended_band) {
  // Two equal samples count as a click. The second argument is a radius, so the area is π × 10²,
  // and the six segments are the move, four cubics and the close.
  const PathData click = erase_stroke_paths({{10, 20}, {10, 20}}, 10);
  ASSERT_EQ(click.segments.size(), 6u);
  EXPECT_EQ(click.segments[0].p0.x, 20);
  EXPECT_EQ(click.segments[0].p0.y, 20);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(click.segments[i].kind, SegmentKind::cubic);
  EXPECT_NEAR(testing::exact_area(click), std::numbers::pi * 100, 0.5);

  std::vector<Point> drag;
  for (int i = 0; i <= 50; ++i) drag.push_back({i * 2.0, 0});
  const PathData band = erase_stroke_paths(drag, 5);
  // The band is 100 long and 10 wide, and its two round ends together make one disc of radius 5.
  EXPECT_NEAR(testing::exact_area(band), 100 * 10 + std::numbers::pi * 25, 2);
  EXPECT_TRUE(erase_stroke_paths(drag, 0).segments.empty());
  EXPECT_TRUE(erase_stroke_paths({}, 5).segments.empty());
  EXPECT_EQ(smooth_stroke_path({{3, 4}}, 5).segments.size(), 1u);
}

TEST(EraserGeometry, cut_verdicts) {
  const PathData rect = rounded_rect_path(0, 0, 100, 40, 0, 0);
  std::vector<Point> across;
  // The stroke runs 20 units past both long sides, so its round ends stay outside and the cut is a
  // plain strip of 10 × 40.
  for (int y = -20; y <= 60; y += 4) across.push_back({50, double(y)});
  const PathData stroke = erase_stroke_paths(across, 5);

  const EraseOutcome split = erase_stroke_apply(rect, stroke, false, 5);
  ASSERT_EQ(split.kind, EraseOutcome::changed);
  EXPECT_EQ(moves(split.rest), 2);
  EXPECT_NEAR(testing::exact_area(split.rest), 100 * 40 - 10 * 40, 1);

  // Touching only the bounding box of a triangle's empty corner.
  const PathData triangle = parse_path_data("M0 0 L100 0 L0 100 Z");
  EXPECT_EQ(erase_stroke_apply(triangle, erase_stroke_paths({{95, 95}}, 5), false, 5).kind, EraseOutcome::untouched);
  EXPECT_EQ(erase_stroke_apply(rect, rounded_rect_path(-10, -10, 200, 200, 0, 0), false, 5).kind,
            EraseOutcome::erased);
  EXPECT_EQ(erase_stroke_apply(rect, {}, false, 5).kind, EraseOutcome::untouched);

  // Only slivers thinner than size² / 1000 left on both sides: erased.
  const PathData nearly = rounded_rect_path(0.0004, -10, 99.9992, 60, 0, 0);
  // The cutter spans 0.0004 to 99.9996 and leaves two slivers of 0.0004 × 40 = 0.016 each, below
  // the limit of 10² / 1000 = 0.1.
  EXPECT_EQ(erase_stroke_apply(rect, nearly, false, 10).kind, EraseOutcome::erased);
}

TEST(EraserGeometry, small_subpaths_are_dropped) {
  // The first square covers 100 and the second 0.1 × 0.1 = 0.01, so a limit of 1 drops the second.
  const PathData two = parse_path_data("M0 0 H10 V10 H0 Z M20 0 H20.1 V0.1 H20 Z");
  const PathData kept = drop_small_subpaths(two, 1);
  EXPECT_EQ(moves(kept), 1);
  EXPECT_NEAR(testing::exact_area(kept), 100, 1e-9);
  EXPECT_EQ(drop_small_subpaths(two, 0).segments.size(), two.segments.size());
  // The same small square is kept when it is the whole path.
  const PathData one = parse_path_data("M20 0 H20.1 V0.1 H20 Z");
  EXPECT_EQ(drop_small_subpaths(one, 1).segments.size(), one.segments.size());
}

// A probe vouches for shared area only from well inside both fills: never
// on an edge, in an even-odd hole, beside one fill, or when the margin is
// not clear of the flattening the cut will use.
TEST(EraserGeometry, a_probe_vouches_only_from_well_inside_both_fills) {
  struct Case {
    const char* name;
    const char* path;
    bool even_odd;
    const char* area;
    std::vector<Point> probes;
    double margin;
    double clip_tolerance;
    bool sure;
  };
  const char* square = "M0 0 L10 0 L10 10 L0 10 Z";
  const char* holed = "M0 0 L10 0 L10 10 L0 10 Z M2 2 L8 2 L8 8 L2 8 Z";
  const char* centre = "M2 5 C2 1 8 1 8 5 C8 9 2 9 2 5 Z";  // about a circle of radius 3 at (5, 5)
  // A margin of 3.5 is more than the 3 or so units from (5, 5) to the area's edge, and (0.5, 5)
  // lies only 0.5 inside the square. Both loops of the holed path run the same way, so its middle
  // has winding number 2: filled under nonzero, empty under even-odd. A clip tolerance of 0.2 is
  // refused although it is smaller than the margin of 1.
  const Case cases[] = {
      {"deep in both", square, false, centre, {{5, 5}}, 1, 0.001, true},
      {"the last of several", square, false, centre, {{50, 50}, {0.2, 5}, {5, 5}}, 1, 0.001, true},
      {"too near the area's edge", square, false, centre, {{5, 5}}, 3.5, 0.001, false},
      {"too near the path's edge", square, false, "M-5 -5 L15 -5 L15 15 L-5 15 Z", {{0.5, 5}}, 1, 0.001, false},
      {"in an even-odd hole", holed, true, centre, {{5, 5}}, 1, 0.001, false},
      {"in a nonzero hole", holed, false, centre, {{5, 5}}, 1, 0.001, true},
      {"beside the path", square, false, "M20 0 L30 0 L30 10 L20 10 Z", {{25, 5}}, 1, 0.001, false},
      {"a coarse cut", square, false, centre, {{5, 5}}, 1, 0.2, false},
      {"no probes", square, false, centre, {}, 1, 0.001, false},
      {"no margin", square, false, centre, {{5, 5}}, 0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fills_surely_meet(parse_path_data(c.path), c.even_odd, parse_path_data(c.area), c.probes, c.margin,
                                c.clip_tolerance),
              c.sure)
        << c.name;
  }
}

// Random curved outlines, some crossing themselves and some with a loop
// inside, under both rules: wherever one probe vouches, the intersection
// the cut computes covers it.
TEST(EraserGeometry, a_vouching_probe_lies_in_the_intersection) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0, 1);
  // Adds a closed ring of six cubics around c. The inner ends lie at 0.6 to 1 times r, and each
  // control moves by up to half of wild on either axis, so a large wild makes the ring cross
  // itself.
  auto loop = [&](PathData& p, Point c, double r, double wild) {
    const int n = 6;
    auto at = [&](int i, double s) {
      const double a = 2 * std::numbers::pi * i / n;
      return Point{c.x + s * std::cos(a), c.y + s * std::sin(a)};
    };
    auto jitter = [&](Point q) { return Point{q.x + (unit(rng) - 0.5) * wild, q.y + (unit(rng) - 0.5) * wild}; };
    p.move_to(at(0, r));
    for (int i = 1; i <= n; ++i) {
      // The last end repeats the start exactly; a random radius there would leave a gap for the
      // close to bridge with a straight line.
      const Point end = i == n ? at(0, r) : at(i, r * (0.6 + 0.4 * unit(rng)));
      p.cubic_to(jitter(at(i - 1, r)), jitter(at(i, r)), end);
    }
    p.close();
  };
  auto outline = [&](int kind) {
    PathData p;
    const Point c{35 + 30 * unit(rng), 35 + 30 * unit(rng)};
    // Kind 1 moves the controls by up to 30 units, enough for crossings, and kind 2 adds a small
    // ring around the same centre.
    loop(p, c, 20 + 20 * unit(rng), kind == 1 ? 60 : 10);
    if (kind == 2) loop(p, c, 8, 4);
    return p;
  };
  int vouched = 0, refused = 0;
  for (int i = 0; i < 60; ++i) {
    // The shape repeats every third round and the fill rule every second, so in six rounds each
    // kind of outline meets both rules.
    const PathData path = outline(i % 3), area = outline(0);
    const bool even_odd = i % 2 == 0;
    const PathData both = path_boolean(path, area, 2, even_odd, false);
    for (int k = 0; k < 20; ++k) {
      const Point probe{100 * unit(rng), 100 * unit(rng)};
      if (!fills_surely_meet(path, even_odd, area, {probe}, 2, 0.001)) {
        // A refusal does not say that the fills are apart, so there is nothing to compare it with.
        ++refused;
        continue;
      }
      ++vouched;
      EXPECT_TRUE(path_contains(both, probe, false)) << i << " " << k;
      EXPECT_TRUE(paths_overlap(path, area, even_odd, false)) << i;
    }
  }
  // Of the 1200 probes, more than 50 must fall on either side; otherwise the loop could pass while
  // hardly testing one of the answers.
  EXPECT_GT(vouched, 50);
  EXPECT_GT(refused, 50);
}

// Probes spare work only: the cut is the same with them and without.
TEST(EraserGeometry, probes_leave_the_cut_as_it_was) {
  const PathData rect = rounded_rect_path(0, 0, 100, 40, 8, 8);
  const PathData holed = parse_path_data("M0 0 H100 V40 H0 Z M40 10 H60 V30 H40 Z");
  struct Case {
    const char* name;
    PathData path;
    bool even_odd;
    std::vector<Point> stroke;
  };
  const Case cases[] = {
      {"across", rect, false, {{50, -20}, {50, 20}, {50, 60}}},
      {"along an edge", rect, false, {{-10, 0}, {50, 0}, {110, 0}}},
      {"through a hole", holed, true, {{20, 20}, {50, 20}, {80, 20}}},
      {"inside a hole", holed, true, {{48, 20}, {52, 20}}},
      {"away", rect, false, {{200, 200}, {220, 200}}},
  };
  for (const Case& c : cases) {
    const PathData stroke = erase_stroke_paths(c.stroke, 5);
    const EraseOutcome plain = erase_stroke_apply(c.path, stroke, c.even_odd, 5);
    // The points of the stroke itself serve as probes, as they lie on the middle line of the band
    // being cut out.
    const EraseOutcome probed = erase_stroke_apply(c.path, stroke, c.even_odd, 5, c.stroke);
    EXPECT_EQ(probed.kind, plain.kind) << c.name;
    // Comparing the written coordinates also catches a different point order or starting point,
    // which an area comparison would miss.
    EXPECT_EQ(write_path_data_coords(probed.rest), write_path_data_coords(plain.rest)) << c.name;
  }
}

}  // namespace
}  // namespace svgscene

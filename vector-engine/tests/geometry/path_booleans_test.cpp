/*
 * Checks path_boolean, paths_overlap and subtract_when_overlapping by measuring what they return.
 * Simple shapes have areas worked out by hand, while curved and random ones are held to the
 * identities that tie union, difference, intersection and exclusion together. The two overlap
 * functions are then compared with path_boolean itself, so a fault there could show up in their
 * tests as well. Other tests look at the segments, to see that curves stay curves and that refused
 * input gives an empty path.
 */
#include "vector-engine/geometry/path_booleans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/tests/outline_measures.h"

namespace svgscene {
namespace {

constexpr double kPi = std::numbers::pi;

// Two half-circle arcs, from the leftmost point to the rightmost and back: circle(5, 0, 5) starts
// at 0,0 and turns at 10,0. std::to_string writes six decimals, so finer differences in the
// arguments are lost.
std::string circle(double cx, double cy, double r) {
  auto n = [](double v) { return std::to_string(v); };
  return "M" + n(cx - r) + "," + n(cy) + " A" + n(r) + "," + n(r) + " 0 1 0 " + n(cx + r) + "," + n(cy) + " A" + n(r) +
         "," + n(r) + " 0 1 0 " + n(cx - r) + "," + n(cy) + " Z";
}

// The closing edge is a close segment, not a line, so a plain square counts three lines.
int count_kind(const PathData& p, SegmentKind kind) {
  int n = 0;
  for (const PathSegment& s : p.segments) n += s.kind == kind ? 1 : 0;
  return n;
}

// Distance from a point to a path's outline, fine enough to see crossings.
double outline_distance(const PathData& path, Point p) { return testing::distance_to_outline(flatten(path, 1e-7), p); }

// The cases lean on contacts that are hard for a boolean: shared edges, a single shared corner,
// and the same square started from another corner. The triangle's edges pass exactly through the
// square's corners (10,0) and (10,10). Its area is 100 and half the square lies in it, so the
// union is 100 + 100 - 50 = 150.
TEST(PathBoolean, areas_of_the_four_operations) {
  struct Case {
    const char* name;
    std::string a;
    std::string b;
    double unite, minus, intersect, exclude;
  } cases[] = {
      {"half overlap", "M0,0 H10 V10 H0 Z", "M5,0 H15 V10 H5 Z", 150, 50, 50, 100},
      {"shared edge", "M0,0 H10 V10 H0 Z", "M10,0 H20 V10 H10 Z", 200, 100, 0, 200},
      {"identical", "M0,0 H10 V10 H0 Z", "M0,10 V0 H10 V10 Z", 100, 0, 100, 0},
      {"corner touch", "M0,0 H10 V10 H0 Z", "M10,10 H20 V20 H10 Z", 200, 100, 0, 200},
      {"inside", "M0,0 H10 V10 H0 Z", "M2,2 H4 V4 H2 Z", 100, 96, 4, 96},
      {"square and triangle", "M0,0 H10 V10 H0 Z", "M5,-5 L15,5 L5,15 Z", 150, 50, 50, 100},
  };
  for (const Case& c : cases) {
    const PathData a = parse_path_data(c.a);
    const PathData b = parse_path_data(c.b);
    const double expected[] = {c.unite, c.minus, c.intersect, c.exclude};
    for (int op = 0; op < 4; ++op) {
      std::string error;
      const PathData r = path_boolean(a, b, op, false, false, &error);
      EXPECT_TRUE(error.empty()) << c.name << " op " << op << ": " << error;
      EXPECT_NEAR(testing::exact_area(r), expected[op], 1e-9) << c.name << " op " << op << "\n" << write_path_data(r);
    }
  }
}

TEST(PathBoolean, curved_operands_add_up_and_meet_where_their_curves_cross) {
  // Two circles of radius 5 whose centres lie 5 apart.
  const PathData a = parse_path_data(circle(0, 0, 5));
  const PathData b = parse_path_data(circle(5, 0, 5));
  // Uniting with an empty path gives the operand's area as the boolean itself sees it, so the sums
  // below compare like with like and can be held to 1e-6.
  const double area_a = testing::exact_area(path_boolean(a, PathData{}, 0, false, false));
  const double area_b = testing::exact_area(path_boolean(b, PathData{}, 0, false, false));
  EXPECT_NEAR(area_a, 25 * kPi, 0.03);  // four cubics bulge 2.7e-4 r beyond the circle
  const double u = testing::exact_area(path_boolean(a, b, 0, false, false));
  const double m = testing::exact_area(path_boolean(a, b, 1, false, false));
  const double i = testing::exact_area(path_boolean(a, b, 2, false, false));
  const double x = testing::exact_area(path_boolean(a, b, 3, false, false));
  // The lens of two circles of radius r with centres d apart has area 2 r^2 acos(d / 2r) - (d / 2)
  // sqrt(4 r^2 - d^2). For r = 5 and d = 5 that is 52.36 - 21.65, about 30.71.
  EXPECT_NEAR(i, 2 * 25 * std::acos(0.5) - 2.5 * std::sqrt(75.0), 0.03);
  EXPECT_NEAR(u + i, area_a + area_b, 1e-6);
  EXPECT_NEAR(m, area_a - i, 1e-6);
  EXPECT_NEAR(x, u - i, 1e-6);
  // The lens's two corners are crossings of both outlines.
  int corners = 0;
  for (const PathSegment& s : path_boolean(a, b, 2, false, false).segments) {
    if (s.kind == SegmentKind::close) continue;
    const Point p = segment_end(s);
    EXPECT_LT(std::min(outline_distance(a, p), outline_distance(b, p)), 1e-6) << p.x << "," << p.y;
    // A point on both outlines is a crossing, here near (2.5, 4.33) and (2.5, -4.33). The starting
    // corner can be met twice, by the move and by the last curve, so the test asks for at least 2.
    if (outline_distance(a, p) < 1e-6 && outline_distance(b, p) < 1e-6) ++corners;
  }
  EXPECT_GE(corners, 2);
}

// Codes outside 0 to 3 fall back to the union instead of failing, so they give 150, not 50 or 100.
TEST(PathBoolean, unknown_op_codes_unite) {
  const PathData a = parse_path_data("M0,0 H10 V10 H0 Z");
  const PathData b = parse_path_data("M5,0 H15 V10 H5 Z");
  EXPECT_NEAR(testing::exact_area(path_boolean(a, b, 7, false, false)), 150, 1e-9);
  EXPECT_NEAR(testing::exact_area(path_boolean(a, b, -1, false, false)), 150, 1e-9);
}

// Both squares run the same way, so the inner one has winding 2 and stays filled under nonzero:
// 100. Even-odd removes it: 100 - 36 = 64. The third call moves the path to the second operand,
// which shows that each flag acts on its own side.
TEST(PathBoolean, each_operand_is_filled_by_its_own_rule) {
  // A square wound twice around its middle: even-odd leaves a hole.
  const PathData twice = parse_path_data("M0,0 H10 V10 H0 Z M2,2 H8 V8 H2 Z");
  const PathData empty;
  EXPECT_NEAR(testing::exact_area(path_boolean(twice, empty, 0, false, false)), 100, 1e-9);
  EXPECT_NEAR(testing::exact_area(path_boolean(twice, empty, 0, true, false)), 64, 1e-9);
  EXPECT_NEAR(testing::exact_area(path_boolean(empty, twice, 0, false, true)), 64, 1e-9);
  // A bow tie fills both lobes under either rule.
  const PathData bow = parse_path_data("M0,0 L10,10 L10,0 L0,10 Z");
  // The edges cross at (5,5), leaving two triangles of area 25 each.
  EXPECT_NEAR(testing::exact_area(path_boolean(bow, empty, 0, false, false)), 50, 1e-9);
  EXPECT_TRUE(path_boolean(twice, empty, 2, false, false).segments.empty());
}

TEST(PathBoolean, results_keep_the_operands_curves_and_lines) {
  const PathData a = parse_path_data(circle(0, 0, 5));
  const PathData b = parse_path_data(circle(5, 0, 5));
  const PathData r = path_boolean(a, b, 0, false, false);
  EXPECT_EQ(count_kind(r, SegmentKind::line), 0) << write_path_data(r);
  // Two circles of four cubics make 8, and 10 leaves room for splits at the two crossings. A
  // result rebuilt from flattened pieces would have far more.
  EXPECT_LE(count_kind(r, SegmentKind::cubic), 10) << write_path_data(r);
  // Every point of the result lies on one of the circles' cubics.
  for (const Polyline& line : flatten(r, 0.01)) {
    for (const Point& p : line) {
      // The bound is the flattening tolerance of 0.01 plus a little slack.
      EXPECT_LT(std::min(outline_distance(a, p), outline_distance(b, p)), 0.011) << p.x << "," << p.y;
    }
  }
  // A square minus a disjoint shape is the square: three lines and the close.
  const PathData sq = parse_path_data("M0,0 H10 V10 H0 Z");
  const PathData away = path_boolean(sq, parse_path_data(circle(30, 30, 5)), 1, false, false);
  EXPECT_EQ(count_kind(away, SegmentKind::line), 3) << write_path_data(away);
  EXPECT_EQ(count_kind(away, SegmentKind::cubic), 0);
  // Collinear edges of the two operands merge into one line.
  const PathData strip = path_boolean(sq, parse_path_data("M10,0 H20 V10 H10 Z"), 0, false, false);
  // The joined strip is a 20 x 10 rectangle. Had the vertices at (10,0) and (10,10) stayed, there
  // would be five lines instead of three.
  EXPECT_EQ(count_kind(strip, SegmentKind::line), 3) << write_path_data(strip);
}

TEST(PathBoolean, coordinates_too_large_or_not_finite_are_refused_with_a_sentence) {
  const PathData sq = parse_path_data("M0,0 H10 V10 H0 Z");
  struct Case {
    double x;
    const char* words;
  } cases[] = {{1e14, "1e13"}, {-2e13, "1e13"}, {NAN, "finite"}, {INFINITY, "finite"}};
  for (const Case& c : cases) {
    PathData big = sq;
    // Segment 0 is the move, so this changes the x where the first edge ends. Only the second
    // operand is spoiled, and that alone must empty the result and set the message.
    big.segments[1].p0.x = c.x;
    std::string error;
    EXPECT_TRUE(path_boolean(sq, big, 0, false, false, &error).segments.empty());
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
  }
  // Large but representable drawings still combine.
  const PathData far = parse_path_data("M1e12,0 h10 v10 h-10 z");
  std::string error;
  // Near 1e12 neighbouring doubles lie about 1.2e-4 apart, so the area is held only to 1e-3.
  EXPECT_NEAR(testing::exact_area(path_boolean(far, far, 0, false, false, &error)), 100, 1e-3) << error;
}

// A random closed path of lines, cubics and arcs around the centre, which
// may cross itself.
PathData random_closed_path(std::mt19937& rng, double cx, double cy) {
  // The standard fixes the numbers of mt19937 but not how distributions use them, nor the order in
  // which call arguments are evaluated. The shapes may therefore differ between toolchains, and
  // tests should check relations, not fixed values.
  std::uniform_real_distribution<double> jitter(-30, 30);
  std::uniform_int_distribution<int> kind(0, 2);
  // From 5 to 10 segments.
  const int n = 5 + static_cast<int>(rng() % 6);
  PathData p;
  p.move_to({cx + 40, cy});
  for (int i = 1; i <= n; ++i) {
    const double a = 2 * kPi * i / n;
    // Corners lie on a circle of radius 40, each coordinate moved by up to 10. The last one is
    // exactly the start, so closing adds no edge of any length.
    const Point end = i == n ? Point{cx + 40, cy} : Point{cx + 40 * std::cos(a) + jitter(rng) / 3, cy + 40 * std::sin(a) + jitter(rng) / 3};
    switch (kind(rng)) {
      case 0: p.line_to(end); break;
      case 1: p.cubic_to({cx + jitter(rng) * 2, cy + jitter(rng) * 2}, {cx + jitter(rng) * 2, cy + jitter(rng) * 2}, end); break;
      default: {
        PathSegment arc;
        arc.kind = SegmentKind::arc;
        arc.p0 = end;
        arc.rx = 15 + std::fabs(jitter(rng));
        arc.ry = 10 + std::fabs(jitter(rng));
        arc.rotation = jitter(rng);
        arc.large_arc = rng() % 2 == 0;
        arc.sweep = rng() % 2 == 0;
        p.segments.push_back(arc);
      }
    }
  }
  p.close();
  return p;
}

// The overlap test answers as the intersection does: apart, touching along
// an edge or at a corner, nested either way, in an even-odd hole, crossing,
// empty, and not finite.
TEST(PathsOverlap, agrees_with_the_intersection_being_empty) {
  // Overlap means shared area, so touching along an edge or at a corner does not count. For the
  // near curves the centres are 20.01 apart, a gap of 0.01; cubics bulging 2.7e-4 of the radius
  // take up about 0.0054 of it, so they still miss.
  struct Case {
    const char* name;
    std::string a, b;
    bool a_even_odd;
    bool meets;
  };
  const std::string square = "M0,0 L10,0 L10,10 L0,10 Z";
  const Case cases[] = {
      {"apart", square, "M20,0 L30,0 L30,10 L20,10 Z", false, false},
      {"shared edge", square, "M10,0 L20,0 L20,10 L10,10 Z", false, false},
      {"shared corner", square, "M10,10 L20,10 L20,20 L10,20 Z", false, false},
      {"inside", square, circle(5, 5, 2), false, true},
      {"around", circle(5, 5, 2), square, false, true},
      {"in an even-odd hole", square + " M2,2 L8,2 L8,8 L2,8 Z", circle(5, 5, 2), true, false},
      {"in a nonzero hole", square + " M2,2 L8,2 L8,8 L2,8 Z", circle(5, 5, 2), false, true},
      {"crossing curves", circle(0, 0, 10), circle(15, 0, 10), false, true},
      {"near curves", circle(0, 0, 10), circle(20.01, 0, 10), false, false},
      {"empty", "", square, false, false},
      {"not finite", "M0,0 L1e400,0 L0,10 Z", square, false, false},
  };
  for (const Case& c : cases) {
    const PathData a = parse_path_data(c.a), b = parse_path_data(c.b);
    EXPECT_EQ(paths_overlap(a, b, c.a_even_odd, false), c.meets) << c.name;
    // The same expectation is put to the boolean, so the overlap test and the intersection cannot
    // drift apart unnoticed.
    EXPECT_EQ(!path_boolean(a, b, 2, c.a_even_odd, false).segments.empty(), c.meets) << c.name;
  }
  std::mt19937 rng(21);
  for (int i = 0; i < 40; ++i) {
    // The second centre moves from 60 to 88 across and from 0 to 24 down, around the distance at
    // which two such shapes stop meeting.
    const PathData a = random_closed_path(rng, 0, 0), b = random_closed_path(rng, 60 + (i % 8) * 4, (i % 5) * 6);
    EXPECT_EQ(paths_overlap(a, b, i % 2 == 0, false), !path_boolean(a, b, 2, i % 2 == 0, false).segments.empty()) << i;
  }
}


// The cut with the paths read once gives what the overlap test and then the
// boolean give apart: with no vouching, and with a vouch where they meet.
TEST(SubtractWhenOverlapping, matches_the_overlap_test_then_the_boolean) {
  // The callback lets a caller vouch that the paths meet. It must be asked with a positive
  // tolerance even for pairs that miss, and its answer must not change the cut.
  std::mt19937 rng(5);
  int met = 0, missed = 0;
  for (int i = 0; i < 40; ++i) {
    const PathData a = random_closed_path(rng, 0, 0), b = random_closed_path(rng, 40 + (i % 8) * 8, (i % 5) * 6);
    const bool even_odd = i % 2 == 0;
    const bool meets = paths_overlap(a, b, even_odd, false);
    (meets ? met : missed) += 1;
    // The written coordinates are compared, not areas, so the combined call has to give the very
    // same outline as the two separate ones.
    const std::string expected = meets ? write_path_data_coords(path_boolean(a, b, 1, even_odd, false)) : "";
    for (const bool vouch : {false, true}) {
      // Vouching for a pair that misses would break the callback's promise, so that combination is
      // not tried.
      if (vouch && !meets) continue;
      bool asked = false;
      const auto surely_meet = [&](double tolerance) {
        asked = true;
        EXPECT_GT(tolerance, 0);
        return vouch;
      };
      PathData out;
      EXPECT_EQ(subtract_when_overlapping(a, b, even_odd, false, surely_meet, &out), meets) << i;
      EXPECT_TRUE(asked) << i;
      EXPECT_EQ(write_path_data_coords(out), expected) << i << (vouch ? " vouched" : "");
    }
  }
  // Guards the test itself: if nearly all random pairs met, or nearly all missed, one branch would
  // go almost unchecked.
  EXPECT_GT(met, 5);
  EXPECT_GT(missed, 5);
  // Nothing to combine, or coordinates it refuses (before any vouch): no cut.
  const PathData square = parse_path_data("M0,0 L10,0 L10,10 L0,10 Z");
  // The output starts out filled, so the checks show that a call without a cut clears it and does
  // not leave the old path behind.
  PathData out = square;
  EXPECT_FALSE(subtract_when_overlapping({}, square, false, false, nullptr, &out));
  EXPECT_TRUE(out.segments.empty());
  out = square;
  EXPECT_FALSE(subtract_when_overlapping(parse_path_data("M0,0 L1e400,0 L0,10 Z"), square, false, false,
                                         [](double) { return true; }, &out));
  EXPECT_TRUE(out.segments.empty());
  // The circle's centre lies on the square's right edge, so half of its area 4 pi is cut away,
  // leaving about 93.72. A null callback is accepted and simply vouches for nothing.
  EXPECT_TRUE(subtract_when_overlapping(square, parse_path_data(circle(10, 5, 2)), false, false, nullptr, &out));
  EXPECT_NEAR(testing::exact_area(out), 100 - 2 * kPi, 0.05);
}

// Random shapes have no known area, so the four results are checked against each other: union plus
// intersection equals both areas, difference plus intersection equals the first, exclusion plus
// intersection equals the union.
TEST(PathBoolean, random_operands_add_up_under_both_fill_rules) {
  std::mt19937 rng(21);
  for (int round = 0; round < 40; ++round) {
    const PathData a = random_closed_path(rng, 0, 0);
    const PathData b = random_closed_path(rng, 25, 10);
    const bool a_eo = round % 2 == 1;
    // Together with the line above, four rounds in a row cover all four pairings of the fill
    // rules, ten times each in 40 rounds.
    const bool b_eo = round % 4 >= 2;
    std::string error;
    const double area_a = testing::exact_area(path_boolean(a, PathData{}, 0, a_eo, false, &error));
    const double area_b = testing::exact_area(path_boolean(PathData{}, b, 0, false, b_eo, &error));
    const double u = testing::exact_area(path_boolean(a, b, 0, a_eo, b_eo, &error));
    const double m = testing::exact_area(path_boolean(a, b, 1, a_eo, b_eo, &error));
    const double i = testing::exact_area(path_boolean(a, b, 2, a_eo, b_eo, &error));
    const double x = testing::exact_area(path_boolean(a, b, 3, a_eo, b_eo, &error));
    ASSERT_TRUE(error.empty()) << error;
    // The relative part follows the size of the shapes; the fixed 1e-6 keeps the bound above zero
    // when the areas are tiny.
    const double scale = 1e-6 * (area_a + area_b) + 1e-6;
    EXPECT_NEAR(u + i, area_a + area_b, scale) << "round " << round << "\n" << write_path_data(a) << "\n" << write_path_data(b);
    EXPECT_NEAR(m + i, area_a, scale) << "round " << round;
    EXPECT_NEAR(x + i, u, scale) << "round " << round;
  }
}

}  // namespace
}  // namespace svgscene

/*
 * Turns path text into commands, then into absolute, explicit segments, and compares the printed
 * segments with exact strings. Arcs are also built by hand to check the centre, radii and angles
 * worked out from their end points. The shorthand expansion is checked on the command list itself,
 * which it rewrites in place without going through segments.
 */
#include "vector-engine/geometry/path_segments.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <numbers>
#include <string>

namespace svgscene {
namespace {

// Uses EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
// value; a failed conversion is reported and the test goes on.
PathSegments segments_of(const char* d) {
  PathSegments segs;
  EXPECT_TRUE(to_path_segments(parse_path_cmds(d), segs)) << d;
  return segs;
}

std::string text_of(const PathSegments& segs, double scale = 1000) {
  std::string out;
  for (const PathSegment& s : segs) out += segment_text(scale, s);
  return out;
}

// A reflected control is twice the current point minus the last control: 10,10 about 10,0 gives
// 10,-10. In the T chain each reflection feeds the next, 5,10 to 15,-10 to 25,10. Without a
// matching curve just before, the control is the current point, which after Z is the subpath's
// start.
TEST(PathSegments, shorthands_become_explicit_curves_with_reflected_controls) {
  struct Case {
    const char* d;
    const char* segments;
  } cases[] = {
      {"M0,0 S10,10 20,0", "M0,0C0,0 10,10 20,0"},
      {"M0,0 C0,10 10,10 10,0 S20,-10 20,0", "M0,0C0,10 10,10 10,0C10,-10 20,-10 20,0"},
      {"M0,0 Q5,10 10,0 T20,0 T30,0", "M0,0Q5,10 10,0Q15,-10 20,0Q25,10 30,0"},
      {"M0,0 C0,10 10,10 10,0 Z S5,5 6,6", "M0,0C0,10 10,10 10,0ZC0,0 5,5 6,6"},  // no reflection after Z
      {"M0,0 Q5,5 10,0 L20,0 T30,0", "M0,0Q5,5 10,0L20,0Q20,0 30,0"},            // T after L
      {"m10,10 h5 v5 a5,5 0 1 0 10,0 z", "M10,10L15,10L15,15A5,5 0 1,0 25,15Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(segments_of(c.d)), c.segments) << c.d;
}

TEST(PathSegments, drawing_before_the_first_move_fails_and_keeps_the_output) {
  PathSegments segs = segments_of("M1,1 L2,2");
  const PathSegments kept = segs;
  EXPECT_FALSE(to_path_segments(parse_path_cmds("L5,5 M0,0"), segs));
  ASSERT_EQ(segs.size(), kept.size());
  // A valid M comes before each bad command, so output written before the failure is noticed would
  // change the size. C needs six numbers and gets two.
  PathCmds odd{{'M', {0, 0}}, {'X', {1, 1}}};
  EXPECT_FALSE(to_path_segments(odd, segs));
  PathCmds short_args{{'M', {0, 0}}, {'C', {1, 1}}};
  EXPECT_FALSE(to_path_segments(short_args, segs));
  EXPECT_EQ(segs.size(), kept.size());
}

PathSegment arc(double rx, double ry, double rotation, bool large, bool sweep, double x, double y) {
  PathSegment s;
  s.kind = SegmentKind::arc;
  s.rx = rx;
  s.ry = ry;
  s.rotation = rotation;
  s.large_arc = large;
  s.sweep = sweep;
  s.p0 = {x, y};
  return s;
}

TEST(ArcCenter, radii_grow_to_reach_the_end_and_degenerate_arcs_have_no_centre) {
  // Radius 1 cannot span a chord of 10, so both radii grow to 5, half the chord, which puts the
  // centre at its midpoint and makes the arc a half circle.
  const ArcCenter grown = arc_center(arc(1, 1, 0, false, true, 10, 0), 0, 0);
  ASSERT_TRUE(grown.valid);
  EXPECT_NEAR(grown.rx, 5, 1e-12);
  EXPECT_NEAR(grown.ry, 5, 1e-12);
  EXPECT_NEAR(grown.cx, 5, 1e-12);
  EXPECT_NEAR(grown.cy, 0, 1e-12);
  EXPECT_NEAR(std::fabs(grown.dtheta), std::numbers::pi, 1e-12);

  EXPECT_FALSE(arc_center(arc(5, 5, 0, false, true, 1e-10, 0), 0, 0).valid);
  EXPECT_FALSE(arc_center(arc(0, 5, 0, false, true, 10, 0), 0, 0).valid);
  EXPECT_FALSE(arc_center(arc(5, 0, 0, false, true, 10, 0), 0, 0).valid);
}

// The centre lies sqrt(100 - 25) = 8.66 from the chord, above or below it depending on whether the
// two flags are equal. The sign of dtheta follows sweep alone, and the large flag picks 300
// degrees over 60.
TEST(ArcCenter, flags_choose_the_centre_and_the_sign_of_the_sweep) {
  struct Case {
    bool large, sweep;
    double cy;       // centre of the radius-10 circle through (0,0) and (10,0)
    double sign;     // of dtheta
    bool long_way;   // |dtheta| > π
  } cases[] = {
      {false, false, -8.660254037844386, -1, false},
      {false, true, 8.660254037844386, 1, false},
      {true, false, 8.660254037844386, -1, true},
      {true, true, -8.660254037844386, 1, true},
  };
  for (const Case& c : cases) {
    const ArcCenter a = arc_center(arc(10, 10, 0, c.large, c.sweep, 10, 0), 0, 0);
    ASSERT_TRUE(a.valid);
    EXPECT_NEAR(a.cx, 5, 1e-9);
    EXPECT_NEAR(a.cy, c.cy, 1e-9) << c.large << c.sweep;
    EXPECT_EQ(a.dtheta > 0 ? 1 : -1, c.sign);
    EXPECT_EQ(std::fabs(a.dtheta) > std::numbers::pi, c.long_way);
    const Point start = arc_point(a, a.theta1);
    const Point end = arc_point(a, a.theta1 + a.dtheta);
    EXPECT_NEAR(start.x, 0, 1e-9);
    EXPECT_NEAR(start.y, 0, 1e-9);
    EXPECT_NEAR(end.x, 10, 1e-9);
    EXPECT_NEAR(end.y, 0, 1e-9);
  }
}

TEST(SegmentText, truncates_to_the_scale_and_joins_arc_flags_with_a_comma) {
  EXPECT_EQ(segment_text(1, arc(5.5, 5, 30.7, true, false, 10.2, 0)), "A5,5 30 1,0 10,0");
  PathSegment close;
  close.kind = SegmentKind::close;
  EXPECT_EQ(segment_text(1, close), "Z");
  const PathSegments segs = segments_of("M10,20L30,40Z");
  EXPECT_EQ(text_of(segs, 1), "M10,20L30,40Z");

  // Values are cut toward zero to a multiple of 1/scale: 12.3456 * 4 = 49.38, cut to 49, gives
  // 12.25. A result of zero has no minus sign, and a scale of zero or less leaves the number as it
  // is.
  struct Case {
    double scale, v;
    const char* text;
  } cases[] = {
      {4, 12.3456, "12.25"}, {1, -0.3, "0"},  {1, 5e-7, "0"},    {1, 12.9, "12"},
      {1, -12.9, "-12"},     {100, 1.239, "1.23"}, {0, 1.5, "1.5"}, {-2, 1.5, "1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(scaled_number_text(c.scale, c.v), c.text) << c.scale << " " << c.v;
}

TEST(SegmentText, numbers_ignore_a_comma_decimal_locale) {
  // A later setlocale call may overwrite the returned string, so it is copied first. The check
  // below is an EXPECT so that a failure still reaches the line restoring the locale.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 locale is not installed";
  EXPECT_EQ(scaled_number_text(4, 12.3456), "12.25");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ExpandShorthands, listed_shorthands_keep_their_shape_as_explicit_commands) {
  PathCmds cmds = parse_path_cmds("M0,0 C0,10 10,10 10,0 S20,-10 20,0 Q25,5 30,0 T40,0");
  // Indices count commands from 0, so 2 is the S and 4 the T; 99 and -1 match nothing and are
  // ignored.
  expand_shorthands(cmds, {2, 4, 99, -1});
  EXPECT_EQ(write_path_cmds(cmds), "M0,0C0,10 10,10 10,0C10,-10 20,-10 20,0Q25,5 30,0Q35,-5 40,0");
  PathCmds broken = parse_path_cmds("L1,1 M0,0 S1,1 2,2");
  expand_shorthands(broken, {2});
  EXPECT_EQ(broken[2].cmd, 'S');
}

}  // namespace
}  // namespace svgscene

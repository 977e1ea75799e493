/*
 * Checks the readers that turn attribute text into geometry: path data, single numbers, transform
 * lists and point lists. Path cases are parsed and then written back, so one string comparison
 * covers command expansion, relative coordinates and number formatting, while the success flag and
 * error offset are compared beside it. Matrices are compared entry by entry within a small
 * tolerance.
 */
#include "vector-engine/geometry/path_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace svgscene {
namespace {

TEST(PathText, reads_commands_numbers_and_errors) {
  // The written form is absolute. After a curve with control 3,4 and end 5,6, S mirrors the
  // control to 7,8 (2*5-3, 2*6-4); after a line it takes the current point, 5,5. The error offset
  // is a byte index, 0 on success: the arc flag 2 is reported at 12, where that digit stands, and
  // M10, which lacks its y, at 3, the text's length.
  struct Case {
    const char* text;
    const char* written;
    bool ok;
    std::size_t error_offset;
  } cases[] = {
      {"", "", true, 0},
      {"M10 20 30 40", "M 10 20 L 30 40", true, 0},
      {"m10 20 30 40", "M 10 20 L 40 60", true, 0},
      {"M10 10 m5 5 1 1", "M 10 10 M 15 15 L 16 16", true, 0},
      {"M-1-2", "M -1 -2", true, 0},
      {"M1.5.5", "M 1.5 0.5", true, 0},
      {"M1e2-3E-1", "M 100 -0.3", true, 0},
      {"M+.5,-.5e+1", "M 0.5 -5", true, 0},
      {"M0,0 h10 v-5 H0 V0z", "M 0 0 L 10 0 L 10 -5 L 0 -5 L 0 0 Z", true, 0},
      {"M0 0A5 5 0 1110 0", "M 0 0 A 5 5 0 1 1 10 0", true, 0},
      {"M0 0 a5,5 0 0,1 10,0", "M 0 0 A 5 5 0 0 1 10 0", true, 0},
      {"M0 0 C1 2 3 4 5 6 S9 10 11 12", "M 0 0 C 1 2 3 4 5 6 C 7 8 9 10 11 12", true, 0},
      {"M0 0 L5 5 S9 10 11 12", "M 0 0 L 5 5 C 5 5 9 10 11 12", true, 0},
      {"M0 0 c1 2 3 4 5 6 s4 4 6 6", "M 0 0 C 1 2 3 4 5 6 C 7 8 9 10 11 12", true, 0},
      {"M0 0 Q1 1 2 0 T4 0", "M 0 0 Q 1 1 2 0 Q 3 -1 4 0", true, 0},
      {"M0 0 q1 1 2 0 t2 0 t2 0", "M 0 0 Q 1 1 2 0 Q 3 -1 4 0 Q 5 1 6 0", true, 0},
      {"M1 1 L2 2 Z L3 3", "M 1 1 L 2 2 Z L 3 3", true, 0},
      {"M1 1 L2 2 z l1 0", "M 1 1 L 2 2 Z L 2 1", true, 0},
      {"M1234567 0.0000001", "M 1234570 0.0000001", true, 0},
      {"M-0 0", "M 0 0", true, 0},
      // Errors keep what was read before them.
      {"10 20", "", false, 0},
      {"L10 10 20 20", "", false, 0},  // path data begins with a moveto
      {" l1 1", "", false, 1},
      {"Z M1 1", "", false, 0},
      {"M10", "", false, 3},
      {"M1e", "", false, 2},
      {"M1 1 Z 5 5", "M 1 1 Z", false, 7},
      {"M0 0 X1 2", "M 0 0", false, 5},
      {"M0 0 A5 5 0 2 0 1 1", "M 0 0", false, 12},
      {"M0 0 L1", "M 0 0", false, 7},
      {"M0 0 L1 2 e", "M 0 0 L 1 2", false, 10},
  };
  for (const Case& c : cases) {
    PathData path = parse_path_data(c.text);
    EXPECT_EQ(write_path_data(path), c.written) << c.text;
    EXPECT_EQ(path.ok, c.ok) << c.text;
    EXPECT_EQ(path.error_offset, c.error_offset) << c.text;
  }
}

TEST(PathText, arc_fields_are_kept) {
  PathData path = parse_path_data("M0 0 A5 6 30 1 0 10 0");
  ASSERT_EQ(path.segments.size(), 2u);
  const PathSegment& arc = path.segments[1];
  EXPECT_EQ(arc.kind, SegmentKind::arc);
  EXPECT_EQ(arc.rx, 5);
  EXPECT_EQ(arc.ry, 6);
  EXPECT_EQ(arc.rotation, 30);
  EXPECT_TRUE(arc.large_arc);
  EXPECT_FALSE(arc.sweep);
  // An arc has no control points, so its end point is held in p0.
  EXPECT_EQ(arc.p0.x, 10);
}

TEST(ReadNumber, leaves_position_after_separators_on_failure) {
  // The position is read and moved by the call: three separators and the five characters of 3.5e1
  // leave it at 8, on the x.
  std::size_t p = 0;
  double v = 0;
  EXPECT_TRUE(read_number(" , 3.5e1x", p, &v));
  EXPECT_EQ(v, 35);
  EXPECT_EQ(p, 8u);
  EXPECT_FALSE(read_number(" ,x", p = 0, &v));
  EXPECT_EQ(p, 2u);
  // One comma is taken as a separator; the second stops the reading at 1, although a number
  // follows it.
  EXPECT_FALSE(read_number(",,1", p = 0, &v));
  EXPECT_EQ(p, 1u);
}

// The cosine of 90 degrees comes out near 6e-17 in doubles rather than 0, so exact comparison
// would fail.
void expect_mat(const Mat3& m, const Mat3& want, const char* text) {
  EXPECT_NEAR(m.a, want.a, 1e-12) << text;
  EXPECT_NEAR(m.b, want.b, 1e-12) << text;
  EXPECT_NEAR(m.c, want.c, 1e-12) << text;
  EXPECT_NEAR(m.d, want.d, 1e-12) << text;
  EXPECT_NEAR(m.e, want.e, 1e-12) << text;
  EXPECT_NEAR(m.f, want.f, 1e-12) << text;
}

TEST(TransformList, items_compose_right_to_left_and_bad_items_are_skipped) {
  // In "scale(2) translate(10)" the shift is applied first and then doubled, so e is 20; in the
  // other order it stays 10. An unknown name with arguments, or a matrix with three numbers, is
  // passed over, but text that is not an item, such as "foo " or ";", ends the reading and keeps
  // the product so far.
  struct Case {
    const char* text;
    Mat3 want;
  } cases[] = {
      {"", {}},
      {"translate(5)", {1, 0, 0, 1, 5, 0}},
      {"translate(1e1, -2E-1)", {1, 0, 0, 1, 10, -0.2}},
      {"translate (3 4)", {1, 0, 0, 1, 3, 4}},
      {"scale(2)", {2, 0, 0, 2, 0, 0}},
      {"scale(2,3)", {2, 0, 0, 3, 0, 0}},
      {"rotate(90)", {0, 1, -1, 0, 0, 0}},
      {"rotate(90 10)", {0, 1, -1, 0, 0, 0}},
      {"rotate(90 10 10)", {0, 1, -1, 0, 20, 0}},
      {"skewX(45)", {1, 0, 1, 1, 0, 0}},
      {"skewY(45)", {1, 1, 0, 1, 0, 0}},
      {"matrix(1,2,3,4,5,6)", {1, 2, 3, 4, 5, 6}},
      {"matrix(1 2 3) translate(4,5)", {1, 0, 0, 1, 4, 5}},
      {"translate(1,2)foo(3)scale(2)", {2, 0, 0, 2, 1, 2}},
      {"translate(10) scale(2)", {2, 0, 0, 2, 10, 0}},
      {"scale(2) translate(10)", {2, 0, 0, 2, 20, 0}},
      {"foo translate(1)", {}},
      {"translate(1) ; scale(2)", {1, 0, 0, 1, 1, 0}},
      {"Translate(4)", {}},
  };
  for (const Case& c : cases) expect_mat(parse_transform(c.text), c.want, c.text);

  // The point lies 10 above the centre 10,10, so a quarter turn with y pointing down carries it 10
  // to the right, to 20,10.
  Point p = parse_transform("rotate(90 10 10)").apply({10, 0});
  EXPECT_NEAR(p.x, 20, 1e-12);
  EXPECT_NEAR(p.y, 10, 1e-12);
}

TEST(PointList, pairs_and_a_dropped_odd_number) {
  std::vector<Point> points = parse_points("1,2 3 4 5");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].x, 3);
  EXPECT_EQ(points[1].y, 4);
  EXPECT_TRUE(parse_points("").empty());
}

}  // namespace
}  // namespace svgscene

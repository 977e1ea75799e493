/*
 * Path data is turned into subpaths made of cubics, optionally mapped point by point, and turned
 * back into path data. Lines and arcs become cubics on the way in, and straight ones are written
 * as lines again on the way out. The tests compare the text after a round trip and count the
 * cubics in between.
 */
#include "vector-engine/geometry/cubic_subpaths.h"

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_path_text.h"

namespace svgscene {
namespace {

// Parses, converts to cubics, converts back and writes, so a difference in the text may come from
// any of the four steps.
std::string round_trip(const char* d) { return path_data_text(from_cubic_subpaths(to_cubic_subpaths(parse_path_data(d)))); }

TEST(CubicSubpaths, converts_and_writes_back_compactly) {
  struct Case {
    const char* d;
    const char* back;
    std::size_t subpaths;
  } cases[] = {
      {"M0 0 L10 0 L10 10 Z", "M0,0L10,0L10,10Z", 1},  // closing line added, then folded into Z
      {"M5 5", "", 0},
      {"M0 0 L0 0 L10 0", "M0,0L10,0", 1},             // zero-length line dropped
      {"M0 0 C0 0 0 0 0 0", "M0,0C0,0 0,0 0,0", 1},    // zero-length cubic kept
      {"M0 0 L10 0 M20 0 L30 0", "M0,0L10,0M20,0L30,0", 2},
      {"M0 0 Q 10 10 20 0", "M0,0C6.666666666666667,6.666666666666667 13.333333333333332,6.666666666666667 20,0", 1},
      {"M0 0 L10 0 L10 10 Z L20 20", "M0,0L10,0L10,10ZM0,0L20,20", 2},  // after Z the start is the old start
      {"M0 0 C15 0 15 0 10 0", "M0,0C15,0 15,0 10,0", 1},  // control past the chord's end stays a curve
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_cubic_subpaths(parse_path_data(c.d)).size(), c.subpaths) << c.d;
    EXPECT_EQ(round_trip(c.d), c.back) << c.d;
  }
  const auto closed = to_cubic_subpaths(parse_path_data("M0 0 L10 0 L10 10 Z"));
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_TRUE(closed[0].closed);
  // Two of the cubics are the drawn lines and the third is the closing line from 10,10 back to
  // 0,0.
  EXPECT_EQ(closed[0].cubics.size(), 3u);
}

TEST(CubicSubpaths, arcs_become_one_cubic_per_quarter) {
  const auto subpaths = to_cubic_subpaths(parse_path_data("M10 0 A10 10 0 1 1 -10 0 A10 10 0 1 1 10 0 Z"));
  ASSERT_EQ(subpaths.size(), 1u);
  // Each arc is a half circle of radius 10 and takes two cubics. The second ends on the start
  // point, so Z has no gap to close and adds no fifth.
  EXPECT_EQ(subpaths[0].cubics.size(), 4u);
  const PathData back = from_cubic_subpaths(subpaths);
  int curves = 0;
  for (const PathSegment& s : back.segments) curves += s.kind == SegmentKind::cubic;
  EXPECT_EQ(curves, 4);
}

TEST(CubicSubpaths, mapping_subdivides_by_step_and_identity_keeps_geometry) {
  const auto subpaths = to_cubic_subpaths(parse_path_data("M0 0 L30 0"));
  const auto identity = [](const Point& p) { return p; };
  // A step of 0 turns subdivision off.
  EXPECT_EQ(map_cubic_subpaths(subpaths, identity, 0)[0].cubics.size(), 1u);
  // Length measure 30 + 10 + 10 + 10 = 60 over step 7: nine pieces.
  const auto split = map_cubic_subpaths(subpaths, identity, 7);
  ASSERT_EQ(split[0].cubics.size(), 9u);
  EXPECT_NEAR(split[0].cubics[1].start.x, 30.0 / 9, 1e-9);
  EXPECT_EQ(path_data_text(from_cubic_subpaths(split)).substr(0, 4), "M0,0");
  // A tiny step would ask for millions of pieces, so the count stops at 64 for each cubic.
  EXPECT_EQ(map_cubic_subpaths(subpaths, identity, 1e-6)[0].cubics.size(), 64u);
  const auto moved = map_cubic_subpaths(subpaths, [](const Point& p) { return Point{p.x, p.y + p.x * p.x}; }, 7);
  // The mapping adds x squared to y, so the end point 30,0 lands at y = 900.
  EXPECT_NEAR(moved[0].cubics.back().end.y, 900, 1e-9);
}

}  // namespace
}  // namespace svgscene

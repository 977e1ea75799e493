#include "vector-engine/geometry/anchor_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svgscene {
namespace {

struct IndexCase {
  const char* d;
  std::vector<int> indices;
  const char* expected;  // "" when nothing changes
};

TEST(AddMidpointAnchors, splits_lines_and_cubics_at_their_middle) {
  const IndexCase cases[] = {
      {"M0,0L10,0", {1}, "M0,0L5,0L10,0"},
      {"M0,0C0,10 10,10 10,0", {1}, "M0,0C0,5 2.5,7.5 5,7.5C7.5,7.5 10,5 10,0"},
      {"M0,0L8,0", {1, 1}, "M0,0L2,0L4,0L8,0"},               // the second split halves the first half
      {"M0,0L10,0L10,10", {2, 1}, "M0,0L5,0L10,0L10,5L10,10"},  // any order
      {"M0,0L10,0", {0, -1, 2, 7}, ""},
      {"M0,0Q5,5 10,0T20,0A5,5 0 0 1 30,0S35,5 40,0L50,0Z", {1, 2, 3, 4, 6, 0}, ""},
      {"", {1}, ""},
      {"M0,0L10,0", {}, ""},
      // After a Z the next command starts at the subpath's start, not at (0, 0).
      {"M10,10L20,10ZL30,10", {3}, "M10,10L20,10zL20,10L30,10"},
  };
  for (const IndexCase& c : cases) EXPECT_EQ(add_midpoint_anchors(c.d, c.indices), c.expected) << c.d;
}

TEST(AddMidpointAnchors, a_smooth_shorthand_after_a_split_curve_keeps_its_shape) {
  // The S mirrors the handle before it; splitting the C moves that handle, so
  // the S is written as the curve it drew.
  EXPECT_EQ(add_midpoint_anchors("M0,0C0,10 10,10 10,0S20,-10 20,0", {1}),
            "M0,0C0,5 2.5,7.5 5,7.5C7.5,7.5 10,5 10,0C10,-10 20,-10 20,0");
  // The S itself is listed: it is no line or cubic of the path as written.
  EXPECT_EQ(add_midpoint_anchors("M0,0C0,10 10,10 10,0S20,-10 20,0", {2}), "");
}

TEST(SetSegmentType, converts_lines_and_curves_walking_the_list_backwards) {
  struct Case {
    const char* d;
    std::vector<int> indices;
    int mode;
    const char* expected;
  } cases[] = {
      {"M0,0L3,0", {1}, kSegmentCurve, "M0,0C1,0 2,0 3,0"},
      {"M0,0C0,5 3,5 3,0", {1}, kSegmentCurve, "M0,0C1,0 2,0 3,0"},
      {"M0,0C0,5 3,5 3,0", {1}, kSegmentLine, "M0,0L3,0"},
      {"M0,0L3,0", {1}, kSegmentLine, "M0,0L3,0"},  // a line made a line again counts
      {"M0,0L3,0", {1}, kSegmentToggle, "M0,0C1,0 2,0 3,0"},
      // Listed [curve, line]: the line is visited first, becomes a curve, and
      // the toggle then makes the curve a curve too.
      {"M0,0C0,5 3,5 3,0L6,0", {1, 2}, kSegmentToggle, "M0,0C1,0 2,0 3,0C4,0 5,0 6,0"},
      {"M0,0L3,0L6,0", {2, 1}, kSegmentToggle, "M0,0C1,0 2,0 3,0C4,0 5,0 6,0"},
      {"M0,0L3,0", {1}, 5, ""},
      {"M0,0Q1,1 3,0", {1, 0, 5}, kSegmentLine, ""},
      {"M3,0L6,0ZL3,3", {3}, kSegmentCurve, "M3,0L6,0zC3,1 3,2 3,3"},
  };
  for (const auto& c : cases) EXPECT_EQ(set_segment_type(c.d, c.indices, c.mode), c.expected) << c.d;
}

TEST(SetSegmentType, a_shorthand_after_a_converted_segment_keeps_its_shape) {
  EXPECT_EQ(set_segment_type("M0,0L10,0S20,10 20,0", {1}, kSegmentCurve),
            "M0,0C3.33333,0 6.66667,0 10,0C10,0 20,10 20,0");
}

TEST(MakeCornerAnchor, collapses_both_handles_onto_the_anchor) {
  struct Case {
    const char* d;
    int index;
    const char* expected;
  } cases[] = {
      {"M0,0C0,5 5,5 5,0C5,-5 10,-5 10,0", 1, "M0,0C0,5 5,0 5,0C5,0 10,-5 10,0"},
      {"M0,0C0,5 5,5 5,0L10,0", 1, "M0,0C0,5 5,0 5,0L10,0"},
      {"M0,0L5,0L10,0", 1, ""},
      {"M0,0L5,0Z", 2, ""},
      {"M0,0L5,0", -1, ""},
      {"M0,0L5,0", 9, ""},
      // The last anchor of a closed subpath ending on its start also
      // straightens the first command's outgoing handle.
      {"M0,0C0,5 10,5 10,0C10,-5 0,-5 0,0Z", 2, "M0,0C0,0 10,5 10,0C10,-5 0,0 0,0z"},
      // It does not when the last command ends elsewhere.
      {"M0,0C0,5 10,5 10,0C10,-5 1,-5 1,0Z", 2, "M0,0C0,5 10,5 10,0C10,-5 1,0 1,0z"},
      {"M0,0C0,5 10,5 10,0", 0, "M0,0C0,0 10,5 10,0"},
  };
  for (const auto& c : cases) EXPECT_EQ(make_corner_anchor(c.d, c.index), c.expected) << c.d << " @" << c.index;
}

TEST(ConvertAnchorDrag, pulls_symmetric_handles_out_of_an_anchor) {
  struct Case {
    const char* d;
    int index;
    double dx, dy;
    const char* expected;
  } cases[] = {
      {"M0,0L10,0L20,0", 1, 2, 3, "M0,0C0,0 8,-3 10,0C12,3 20,0 20,0"},
      {"M0,0L10,0L20,0", 0, 2, 3, "M0,0C2,3 10,0 10,0L20,0"},  // index 0: outgoing side only
      {"M0,0L10,0L20,0", 2, 2, 3, "M0,0L10,0C10,0 18,-3 20,0"},
      {"M0,0L10,0L20,0", 1, 0, 0, ""},
      {"M0,0L10,0Z", 2, 1, 1, ""},
      {"M0,0Q5,5 10,0Q15,5 20,0", 1, 1, 1, ""},
      {"M0,0L10,0L0,0Z", 2, 1, 0, "M0,0C1,0 10,0 10,0C10,0 -1,0 0,0z"},  // wraps to the first segment
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert_anchor_drag(c.d, c.index, c.dx, c.dy), c.expected) << c.d << " @" << c.index;
  }
}

TEST(RetractHandle, collapses_one_handle_and_makes_a_line_of_a_bare_curve) {
  struct Case {
    const char* d;
    int index, handle;
    const char* expected;
    bool line;
  } cases[] = {
      {"M0,0C0,5 10,5 10,0", 1, 1, "M0,0C0,0 10,5 10,0", false},
      {"M0,0C0,5 10,5 10,0", 1, 2, "M0,0C0,5 10,0 10,0", false},
      {"M0,0C0,0 10,5 10,0", 1, 2, "M0,0L10,0", true},
      {"M0,0C0,5 10,0 10,0", 1, 1, "M0,0L10,0", true},
      {"M0,0C0,5 10,5 10,0", 1, 3, "", false},
      {"M0,0C0,5 10,5 10,0", 0, 1, "", false},
      {"M0,0L10,0", 1, 1, "", false},
  };
  for (const auto& c : cases) {
    bool line = !c.line;
    EXPECT_EQ(retract_handle(c.d, c.index, c.handle, &line), c.expected) << c.d;
    EXPECT_EQ(line, c.line) << c.d;
  }
  EXPECT_EQ(retract_handle("M0,0C0,0 10,5 10,0", 1, 2), "M0,0L10,0");
}

}  // namespace
}  // namespace svgscene

#include "vector-engine/geometry/subpath_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svgscene {
namespace {

TEST(ClosedSubpathInfo, describes_the_ring_around_a_command) {
  ClosedSubpath info;
  ASSERT_TRUE(closed_subpath_info(parse_path_cmds("M0,0L10,0L10,10L0,10Z"), 2, info));
  EXPECT_EQ(info.move, 0);
  EXPECT_EQ(info.close, 4);
  EXPECT_EQ(info.end, 5);
  EXPECT_EQ(info.segments, 3);
  EXPECT_EQ(info.ring, 4);
  EXPECT_FALSE(info.closes_on_start);

  ASSERT_TRUE(closed_subpath_info(parse_path_cmds("M9,9L1,1M0,0L10,0L10,10L0,0Z"), 3, info));
  EXPECT_EQ(info.move, 2);
  EXPECT_EQ(info.segments, 3);
  EXPECT_EQ(info.ring, 3);
  EXPECT_TRUE(info.closes_on_start);

  const PathCmds open = parse_path_cmds("M0,0L10,0M5,5L6,6Z");
  EXPECT_FALSE(closed_subpath_info(open, 1, info));   // open: an M comes before any Z
  EXPECT_FALSE(closed_subpath_info(open, 4, info));   // a Z
  EXPECT_FALSE(closed_subpath_info(open, 9, info));
  EXPECT_FALSE(closed_subpath_info(parse_path_cmds("M0,0Z"), 0, info));
}

TEST(OpenCloseSubpath, closes_open_subpaths_and_opens_closed_ones) {
  struct Case {
    const char* d;
    int index;
    const char* expected;
    int out;
  } cases[] = {
      {"M0,0 L10,0 L10,10", 2, "M0,0L10,0L10,10L0,0z", 3},
      {"M0,0 L10,0 M20,0 L30,0", 1, "M0,0L10,0L0,0zM20,0L30,0", 3},
      {"M0,0 L10,0 L10,10 Z", 0, "M0,0L10,0L10,10", 0},
      {"M5,5 L6,6 M0,0 L10,0 L10,10 Z", 2, "M5,5L6,6M0,0L10,0L10,10", 2},
      // Opened at another anchor: the subpath starts and ends there.
      {"M0,0 L10,0 L10,10 Z", 1, "M10,0L10,10L0,0L10,0", 0},
      {"M0,0 L10,0 L10,10 L0,0 Z", 1, "M10,0L10,10L0,0L10,0", 0},
      {"M0,0 L10,0 L10,10 L0,0 Z", 3, "M0,0L10,0L10,10L0,0", 0},  // the anchor on the start
      {"M0,0 L10,0 L10,10 Z", 3, "", -1},                        // a Z is no anchor
      {"M0,0 L10,0", 5, "", -1},
      {"", 0, "", -1},
  };
  for (const auto& c : cases) {
    int out = 99;
    EXPECT_EQ(open_close_subpath(c.d, c.index, &out), c.expected) << c.d << " @" << c.index;
    EXPECT_EQ(out, c.out) << c.d << " @" << c.index;
  }
  EXPECT_EQ(open_close_subpath("M0,0 L10,0 L10,10", 2, nullptr), "M0,0L10,0L10,10L0,0z");
}

TEST(OpenCloseSubpath, opening_at_an_anchor_keeps_shorthand_curves) {
  int out = -1;
  EXPECT_EQ(open_close_subpath("M0,0 C0,10 10,10 10,0 S20,-10 20,0 Z", 1, &out),
            "M10,0C10,-10 20,-10 20,0L0,0C0,10 10,10 10,0");
}

TEST(ReorientTarget, picks_the_selected_anchor_nearest_after_the_start) {
  const char* square = "M0,0 L10,0 L10,10 L0,10 Z";
  struct Case {
    const char* d;
    std::vector<int> selection;
    int expected;
  } cases[] = {
      {square, {3, 2}, 2},
      {square, {0}, -1},
      {square, {}, -1},
      {"M0,0 L10,0 L10,10 L0,10 Z M20,0 L30,0 L30,10 Z", {2, 6}, -1},
      {"M0,0 L10,0 L10,10 L0,0 Z", {3}, -1},  // the last anchor lies on the start
      {"M0,0 L10,0 L10,10 L0,0 Z", {3, 1}, 1},
      {"M0,0 L10,0 L10,10", {1}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(reorient_target(c.d, c.selection), c.expected) << c.d;
}

TEST(ReorientSubpath, the_chosen_anchor_becomes_the_start) {
  struct Case {
    const char* d;
    int index;
    const char* expected;
    int out;
  } cases[] = {
      {"M0,0 L10,0 L10,10 L0,10 Z", 2, "M10,10L0,10L0,0L10,0z", 0},
      {"M0,0 L10,0 L10,10 L0,10 L0,0 Z", 2, "M10,10L0,10L0,0L10,0z", 0},
      // The segment back to the new start is a curve: kept, then a zero-length close.
      {"M0,0 L10,0 C15,5 15,5 10,10 L0,10 Z", 2, "M10,10L0,10L0,0L10,0C15,5 15,5 10,10z", 0},
      {"M9,9 L8,8 M0,0 L10,0 L10,10 Z M5,5 L6,6", 4, "M9,9L8,8M10,10L0,0L10,0zM5,5L6,6", 2},
      {"M0,0 L10,0 L10,10 L0,10 Z", 0, "", -1},
      {"M0,0 L10,0 L10,10 L0,0 Z", 3, "", -1},
      {"M0,0 L10,0 L10,10", 1, "", -1},
  };
  for (const auto& c : cases) {
    int out = 99;
    EXPECT_EQ(reorient_subpath(c.d, c.index, &out), c.expected) << c.d << " @" << c.index;
    EXPECT_EQ(out, c.out) << c.d;
  }
}

TEST(ReorientSubpath, shorthands_after_a_new_predecessor_keep_their_shape) {
  // The S after the M drew from a handle on its start; after the reorient it
  // follows the closing line, so it is written as the curve it drew.
  EXPECT_EQ(reorient_subpath("M0,0 S10,10 10,0 L10,-10 L0,-10 Z", 2, nullptr),
            "M10,-10L0,-10L0,0C0,0 10,10 10,0z");
  EXPECT_EQ(reorient_subpath("M0,0 Q5,5 10,0 T20,0 L20,-10 Z", 3, nullptr),
            "M20,-10L0,0Q5,5 10,0Q15,-5 20,0z");
}

TEST(JoinAnchors, joins_end_anchors_into_one_subpath) {
  struct Case {
    const char* d;
    int a, b;
    const char* expected;
  } cases[] = {
      // Within 0.5: no connecting line.
      {"M0,0 L10,0 M10.3,0 L20,0", 1, 2, "M0,0L10,0L20,0"},
      {"M0,0 L10,0 M30,0 L40,0", 0, 2, "M10,0L0,0L30,0L40,0"},
      {"M0,0 L10,0 M30,0 L40,0", 1, 3, "M0,0L10,0L40,0L30,0"},
      {"M0,0 L10,0 L10,10", 0, 2, "M0,0L10,0L10,10z"},
      // Other subpaths come first, as written; the joined one stands last.
      {"M0,0 L10,0 M50,50 Q60,60 70,50 T90,50 M30,0 L40,0", 1, 5, "M50,50Q60,60 70,50T90,50M0,0L10,0L30,0L40,0"},
      {"M0,0 C0,5 5,5 5,0 M10,0 L20,0", 0, 2, "M5,0C5,5 0,5 0,0L10,0L20,0"},
      {"M0,0 L10,0 L20,0 M30,0 L40,0", 1, 3, ""},       // the middle of a subpath
      {"M0,0 L10,0 L10,10 Z M30,0 L40,0", 0, 4, ""},    // a closed subpath
      {"M0,0 M30,0 L40,0", 0, 1, ""},                   // a lone move
      {"M0,0 L10,0", 0, 7, ""},
  };
  for (const auto& c : cases) {
    int out = 99;
    EXPECT_EQ(join_anchors(c.d, c.a, c.b, &out), c.expected) << c.d << " " << c.a << "+" << c.b;
    EXPECT_EQ(out, -1);
  }
}

TEST(JoinAnchors, arcs_and_shorthands_keep_their_shape_where_joined) {
  // Untouched subpaths keep S, T and A as written.
  EXPECT_EQ(join_anchors("M0,0 A5,5 0 0 1 10,0 M50,50 S60,60 70,50 M20,0 L30,0", 1, 4),
            "M50,50S60,60 70,50M0,0C0,-2.76142 2.23858,-5 5,-5C7.76142,-5 10,-2.76142 10,0L20,0L30,0");
  // Reversed, the S is the explicit curve it drew, with swapped handles.
  EXPECT_EQ(join_anchors("M0,0 C0,5 5,5 5,0 S10,-5 10,0 M20,0 L30,0", 0, 3),
            "M10,0C10,-5 5,-5 5,0C5,5 0,5 0,0L20,0L30,0");
}

TEST(PathAnchors, reverse_and_append_round_trip) {
  const PathCmds cmds = parse_path_cmds("M0,0 L1,0 C1,1 2,1 2,0 Q3,1 4,0");
  const SubpathSpan span{0, 3, false};
  const std::vector<PathAnchor> forward = oriented_anchors(cmds, span, 0);
  ASSERT_EQ(forward.size(), 4u);
  EXPECT_EQ(forward[2].kind, PathAnchor::kCubic);
  const std::vector<PathAnchor> backward = oriented_anchors(cmds, span, 3);
  PathCmds out;
  append_anchors(out, backward, true, true);
  EXPECT_EQ(write_path_cmds(out), "M4,0Q3,1 2,0C2,1 1,1 1,0L0,0z");
  PathCmds tail;
  append_anchors(tail, forward, false, false);
  EXPECT_EQ(write_path_cmds(tail), "L1,0C1,1 2,1 2,0Q3,1 4,0");
  EXPECT_TRUE(subpath_anchors(cmds, 3, 1).empty());
}

}  // namespace
}  // namespace svgscene

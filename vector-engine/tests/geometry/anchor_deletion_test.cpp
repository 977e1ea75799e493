#include "vector-engine/geometry/anchor_deletion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svgscene {
namespace {

struct DeleteCase {
  const char* d;
  std::vector<int> indices;
  const char* expected;
  bool emptied;
};

void run(const DeleteCase* cases, std::size_t count, int breaking) {
  for (std::size_t k = 0; k < count; ++k) {
    const DeleteCase& c = cases[k];
    bool emptied = !c.emptied;
    EXPECT_EQ(delete_path_nodes(c.d, c.indices, &emptied, breaking), c.expected) << c.d;
    EXPECT_EQ(emptied, c.emptied) << c.d;
  }
}

TEST(DeletePathNodesBreaking, open_subpaths_fall_apart_and_closed_ones_open) {
  const DeleteCase cases[] = {
      // The run after the deleted anchor holds one anchor and is dropped.
      {"M0,0L10,0L20,0L30,0", {2}, "M0,0L10,0", false},
      {"M0,0L10,0L20,0L30,0L40,0", {2}, "M0,0L10,0M30,0L40,0", false},
      // The run starts after the deleted anchor and goes round through the
      // closing line.
      {"M0,0L10,0L10,10L0,10Z", {2}, "M0,10L0,0L10,0", false},
      {"M0,0L10,0L10,10L0,10Z", {0}, "M10,0L10,10L0,10", false},
      // A last curve ending on the start goes into the piece passing the start.
      {"M0,0L10,0L10,10C5,10 0,5 0,0Z", {1}, "M10,10C5,10 0,5 0,0", false},
      {"M0,0L10,0L10,10C5,10 0,5 0,0Z", {0}, "M10,0L10,10", false},
      {"M0,0L10,0L20,0", {0, 1, 2}, "", true},
      {"M0,0L10,0M20,0L30,0", {0, 1}, "M20,0L30,0", false},
      {"M0,0L10,0L20,0", {1, 1, 7, -3}, "", true},  // duplicates and strays ignored; nothing drawable left
      {"M0,0L10,0L20,0", {7}, "", false},
      {"M0,0L10,0L10,10Z", {3}, "", false},  // the Z is no anchor
      {"M5,5", {0}, "", true},
      {"", {0}, "", false},
  };
  run(cases, std::size(cases), 1);
}

TEST(DeletePathNodesBreaking, shorthands_in_the_pieces_keep_their_shape) {
  bool emptied = false;
  // The S after the cut starts a piece: its mirrored handle is written out.
  EXPECT_EQ(delete_path_nodes("M0,0L5,0C5,10 15,10 15,0S25,-10 25,0L30,0", {1}, &emptied, 1),
            "M15,0C15,-10 25,-10 25,0L30,0");
}

TEST(DeletePathNodesJoining, the_next_segment_is_drawn_from_the_previous_anchor) {
  const DeleteCase cases[] = {
      {"M0,0L10,0L20,0", {1}, "M0,0L20,0", false},
      {"M0,0L10,0L20,0", {0}, "M10,0L20,0", false},
      {"M0,0L10,0L20,0L30,0", {1, 2}, "M0,0L30,0", false},
      {"M0,0C0,5 10,5 10,0C10,-5 20,-5 20,0", {1}, "M0,0C10,-5 20,-5 20,0", false},
      // The anchor right before a Z: nothing is deleted.
      {"M0,0L10,0L10,10Z", {2}, "", false},
      {"M0,0L10,0", {1}, "", true},
      {"M5,5", {0}, "", true},
      {"M0,0L10,0M20,0L30,0", {2}, "M0,0L10,0M30,0", false},
      {"M0,0L10,0M20,0L30,0", {3, 2}, "M0,0L10,0", false},  // the lone trailing move is tidied away
      {"M0,0L10,0L20,0", {9, -1}, "", false},
  };
  run(cases, std::size(cases), 0);
}

TEST(DeletePathNodesJoining, a_shorthand_after_the_deleted_anchor_keeps_its_handles) {
  bool emptied = false;
  EXPECT_EQ(delete_path_nodes("M0,0C0,10 10,10 10,0S20,-10 20,0", {1}, &emptied, 0),
            "M0,0C10,-10 20,-10 20,0");
}

}  // namespace
}  // namespace svgscene

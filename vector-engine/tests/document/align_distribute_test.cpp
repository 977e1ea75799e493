/*
 * Checks that aligning and distributing move units to the expected edges, centres or spacing, and
 * that the move is written in the form each element allows. Each test builds a small scene from
 * markup, runs a command on ids looked up in it, then reads back attributes, measured bounds or
 * the undo history. Shapes normally take the move in their own coordinates, while links and
 * clipped content take a translation. A call that moves nothing must return false and leave no
 * undo step.
 */
#include "vector-engine/commands/align_distribute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/render/element_bounds.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// Measured from the scene, not read from x, so the result also covers a move held in a transform,
// a parent's scale or a clone's original.
double left(Fixture& f, const char* id) { return visual_bounds_of(f.scene, f.id(id)).x0; }
double top(Fixture& f, const char* id) { return visual_bounds_of(f.scene, f.id(id)).y0; }

TEST(Align, moves_units_to_the_reference_edge_or_centre) {
  struct Case {
    const char* name;
    int type;
    // Expected edges after the move. The selection spans 10..60 × 0..40, so its centre is 35 and
    // both 20-wide boxes start at 25; its right edge 60 puts both at 40. The largest unit is b,
    // whose bottom 40 puts the 10-high a at top 30. The rectangle's middle is 50, giving tops 45
    // and 40.
    int reference;
    double a_left, b_left, a_top, b_top;
  } cases[] = {
      {"left to the selection", kAlignLeft, kAlignToSelection, 10, 10, 0, 20},
      {"right to the selection", kAlignRight, kAlignToSelection, 40, 40, 0, 20},
      {"centres to the selection", kAlignCenter, kAlignToSelection, 25, 25, 0, 20},
      {"bottom to the largest", kAlignBottom, kAlignToLargest, 10, 40, 30, 20},
      {"top to the smallest", kAlignTop, kAlignToSmallest, 10, 40, 0, 0},
      {"middle to the given rectangle", kAlignMiddle, kAlignToRectangle, 10, 40, 45, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // a: 10..30 × 0..10, b: 40..60 × 20..40.
    Fixture f(R"~(<rect id="a" x="10" y="0" width="20" height="10"/><rect id="b" x="40" y="20" width="20" height="20"/>)~");
    EXPECT_TRUE(align_ids(f.scene, {f.id("a"), f.id("b")}, c.type, c.reference, 0, 0, 100, 100));
    EXPECT_DOUBLE_EQ(left(f, "a"), c.a_left);
    EXPECT_DOUBLE_EQ(left(f, "b"), c.b_left);
    EXPECT_DOUBLE_EQ(top(f, "a"), c.a_top);
    EXPECT_DOUBLE_EQ(top(f, "b"), c.b_top);
    EXPECT_EQ(f.scene.history.back().label, "position");
  }
}

TEST(Align, page_reference_includes_the_stroke_and_ties_take_the_first_unit) {
  // The stroke adds 2 on each side, so the box 50..100 measures 48..102 and its right edge needs
  // +98 to reach 200.
  Fixture f(R"~(<rect id="r" x="50" y="0" width="50" height="10" stroke="#000" stroke-width="4"/>)~");
  EXPECT_TRUE(align_ids(f.scene, {f.id("r")}, kAlignRight, kAlignToRectangle, 0, 0, 200, 100));
  EXPECT_EQ(f.attr("r", "x"), "148");  // moved by +98

  // Both boxes are 10 wide though their heights differ; the first one, a, gives the reference edge
  // 0.
  Fixture tie(R"~(<rect id="a" x="0" y="0" width="10" height="10"/><rect id="b" x="50" y="5" width="10" height="30"/>)~");
  EXPECT_TRUE(align_ids(tie.scene, {tie.id("a"), tie.id("b")}, kAlignLeft, kAlignToSmallest, 0, 0, 0, 0));
  EXPECT_EQ(tie.attr("b", "x"), "0");
}

TEST(Align, skips_units_that_measure_nothing_and_refuses_when_none_do) {
  Fixture f(R"~(<use id="u"/><rect id="r" x="5" y="5" width="1" height="1"/><rect id="s" x="9" y="0" width="1" height="1"/>)~");
  // A use without a target has no bounds. Alone it leaves nothing to align; beside r and s it is
  // passed over and stays unwritten, while s goes from 9 to the shared left edge 5.
  EXPECT_FALSE(align_ids(f.scene, {f.id("u")}, kAlignLeft, kAlignToSelection, 0, 0, 0, 0));
  EXPECT_TRUE(f.scene.history.empty());
  EXPECT_TRUE(align_ids(f.scene, {f.id("u"), f.id("r"), f.id("s")}, kAlignLeft, kAlignToSelection, 0, 0, 0, 0));
  EXPECT_EQ(f.attr("s", "x"), "5");
  EXPECT_FALSE(f.has("u", "transform"));
  EXPECT_FALSE(align_ids(f.scene, {f.id("r"), f.id("s")}, kAlignLeft, kAlignToSelection, 0, 0, 0, 0));  // in place
  EXPECT_EQ(f.scene.history.size(), 1u);
}

// An editor's clone (a use element) lines up by the content it shows.
TEST(Align, a_clone_lines_up_by_what_it_shows) {
  // The clone shows the original's 40..50 shifted by its own x of 30, so it measures 70..80 and
  // must move by -50 to reach r's left edge at 20. Only the clone is written, never its original.
  Fixture f(R"~(<rect id="orig" x="40" y="0" width="10" height="10"/><use id="clone" href="#orig" x="30" y="20"/>)~"
            R"~(<rect id="r" x="20" y="50" width="5" height="5"/>)~");
  EXPECT_TRUE(align_ids(f.scene, {f.id("clone"), f.id("r")}, kAlignLeft, kAlignToSelection, 0, 0, 0, 0));
  EXPECT_EQ(f.attr("r", "x"), "20");
  EXPECT_DOUBLE_EQ(left(f, "clone"), 20);
  EXPECT_EQ(f.attr("orig", "x"), "40");

  // With its original in the selection the clone is carried along by it and
  // moves only by what is left.
  Fixture both(R"~(<rect id="orig" x="40" y="0" width="10" height="10"/><use id="clone" href="#orig" x="30" y="20"/>)~"
               R"~(<rect id="r" x="20" y="50" width="5" height="5"/>)~"
               R"~(<rect id="t" x="90" y="-30" width="5" height="5"/><rect id="s" x="90" y="90" width="5" height="5"/>)~");
  // The original moves by -20 and takes the clone from 70 to 50, so the clone's own share is -30.
  // Adding the full -50 to it would overshoot to 0.
  EXPECT_TRUE(align_ids(both.scene, {both.id("clone"), both.id("orig"), both.id("r")}, kAlignLeft, kAlignToSelection,
                        0, 0, 0, 0));
  EXPECT_DOUBLE_EQ(left(both, "orig"), 20);
  EXPECT_DOUBLE_EQ(left(both, "clone"), 20);
  EXPECT_EQ(both.scene.history.size(), 1u);
  // Tops at -30, 0, 20 and 90 go to -30, 10, 50 and 90.
  EXPECT_TRUE(distribute_ids(both.scene, {both.id("t"), both.id("clone"), both.id("orig"), both.id("s")},
                             kDistributeTop));
  // The original's +10 also lifts the clone from 20 to 30, leaving the clone +20 of its own to
  // reach 50.
  EXPECT_DOUBLE_EQ(top(both, "orig"), 10);
  EXPECT_DOUBLE_EQ(top(both, "clone"), 50);
}

TEST(Align, units_move_together_and_groups_move_whole) {
  Fixture f(R"~(<rect id="a" x="0" y="0" width="10" height="10"/>)~"
            R"~(<g id="g"><rect id="in" x="30" y="0" width="10" height="10"/><a id="link"><rect id="linked" x="40" width="5" height="5"/></a></g>)~"
            R"~(<rect id="partner" x="60" y="0" width="5" height="5"/>)~");
  // The second unit is measured as one box starting at 30, so the group and its partner both shift
  // by -30 and keep their distance from each other.
  std::vector<AlignGroup> units{{{f.id("a")}}, {{f.id("g"), f.id("partner")}}};
  EXPECT_TRUE(align(f.scene, units, kAlignLeft, kAlignToSelection, 0, 0, 0, 0));
  EXPECT_EQ(f.attr("in", "x"), "0");
  EXPECT_EQ(f.attr("partner", "x"), "30");
  // The link cannot be rewritten: it takes the translation itself, while the
  // group's other content is rewritten.
  EXPECT_EQ(f.attr("link", "transform"), "translate(-30,0)");
  EXPECT_EQ(f.attr("linked", "x"), "40");
  EXPECT_FALSE(f.has("g", "transform"));
}

TEST(Align, a_group_holding_clipped_content_moves_by_its_transform) {
  Fixture f(R"~(<rect id="a" x="0" y="0" width="10" height="10"/>)~"
            R"~(<g id="g"><rect id="in" x="30" width="5" height="5" clip-path="url(#k)"/></g>)~"
            R"~(<clipPath id="k"><rect width="100" height="100"/></clipPath>)~");
  // The clip region lies in the clipped element's user space. Rewriting the rect's x would slide
  // it under a clip that stays put; a translation on the group carries both.
  EXPECT_TRUE(align_ids(f.scene, {f.id("a"), f.id("g")}, kAlignLeft, kAlignToSelection, 0, 0, 0, 0));
  EXPECT_EQ(f.attr("g", "transform"), "translate(-30,0)");
  EXPECT_EQ(f.attr("in", "x"), "30");
  EXPECT_FALSE(f.has("in", "transform"));
}

TEST(Align, transformed_elements_move_in_world_units) {
  Fixture f(R"~(<rect id="a" x="0" y="0" width="10" height="10"/>)~"
            R"~(<g transform="scale(2)"><rect id="b" x="20" y="0" width="5" height="5"/></g>)~"
            R"~(<rect id="c" x="30" y="0" width="5" height="5" clip-path="url(#k)"/><clipPath id="k"><rect width="100" height="100"/></clipPath>)~");
  // Under scale(2), b starts at 40 in the world, so -40 there becomes -20 in its own x. The
  // clipped c keeps its x and takes the translation itself.
  EXPECT_TRUE(align_ids(f.scene, {f.id("a"), f.id("b"), f.id("c")}, kAlignLeft, kAlignToSelection, 0, 0, 0, 0));
  EXPECT_EQ(f.attr("b", "x"), "0");
  EXPECT_EQ(f.attr("c", "x"), "30");
  EXPECT_EQ(f.attr("c", "transform"), "translate(-30,0)");
  EXPECT_DOUBLE_EQ(left(f, "c"), 0);
}

TEST(Distribute, spreads_three_or_more_units) {
  struct Case {
    const char* name;
    int type;
    // Expected left edge of b, the middle box. Left edges -5 and 35 average 15; centres 0 and 40
    // give 20, less half of b's width; right edges 5 and 45 give 25, less its width. For gaps, the
    // span of 50 less widths of 25 leaves two gaps of 12.5.
    double middle_left;
  } cases[] = {
      {"left edges", kDistributeLeft, 15},
      {"horizontal centres", kDistributeCenter, 17.5},
      {"right edges", kDistributeRight, 20},
      {"horizontal gaps", kDistributeHorizontalGaps, 17.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes -5..5, 5..10, 35..45.
    Fixture f(R"~(<rect id="c" x="35" y="0" width="10" height="1"/><rect id="a" x="-5" y="0" width="10" height="1"/>)~"
              R"~(<rect id="b" x="5" y="0" width="5" height="1"/>)~");
    // The ids come out of spatial order, so the units must be sorted by position; the outermost
    // two stay where they are.
    EXPECT_TRUE(distribute_ids(f.scene, {f.id("c"), f.id("a"), f.id("b")}, c.type));
    EXPECT_DOUBLE_EQ(left(f, "b"), c.middle_left);
    EXPECT_EQ(f.attr("a", "x"), "-5");
    EXPECT_EQ(f.attr("c", "x"), "35");
  }
  Fixture gaps(R"~(<rect id="a" x="0" width="10" height="1"/><rect id="b" x="12" width="8" height="1"/><rect id="c" x="50" width="10" height="1"/>)~");
  // The span of 60 less widths of 28 leaves two gaps of 16, so b starts at 10 + 16.
  EXPECT_TRUE(distribute_ids(gaps.scene, {gaps.id("a"), gaps.id("b"), gaps.id("c")}, kDistributeHorizontalGaps));
  EXPECT_EQ(gaps.attr("b", "x"), "26");
  Fixture vertical(R"~(<rect id="a" y="0" width="1" height="10"/><rect id="b" y="0" width="1" height="10"/><rect id="c" y="40" width="1" height="10"/>)~");
  // Centres 5 and 45 put the middle one at 25, so b's top is 20. a and b start level, and the one
  // listed first stays as the end.
  EXPECT_TRUE(distribute_ids(vertical.scene, {vertical.id("a"), vertical.id("b"), vertical.id("c")}, kDistributeMiddle));
  EXPECT_EQ(vertical.attr("b", "y"), "20");
}

TEST(Distribute, refuses_two_units_and_unmeasurable_ones) {
  Fixture f(R"~(<rect id="a" width="1" height="1"/><rect id="b" x="5" width="1" height="1"/><use id="u"/><rect id="c" x="9" width="1" height="1"/>)~");
  EXPECT_FALSE(distribute_ids(f.scene, {f.id("a"), f.id("b")}, kDistributeLeft));
  // Unlike align, distribute does not skip what it cannot measure: three measurable units remain
  // here, yet the whole call is refused. A unit without ids is refused likewise.
  EXPECT_FALSE(distribute_ids(f.scene, {f.id("a"), f.id("b"), f.id("u"), f.id("c")}, kDistributeLeft));
  EXPECT_FALSE(distribute(f.scene, {{{}}, {{f.id("a")}}, {{f.id("b")}}}, kDistributeLeft));
  EXPECT_TRUE(f.scene.history.empty());
}

}  // namespace
}  // namespace svgscene

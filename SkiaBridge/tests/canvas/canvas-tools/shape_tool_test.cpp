// The shape tools: a press starts a shape, being put away drops it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SkiaBridge/canvas-tools/shape_box.h"
#include "SkiaBridge/canvas-tools/shape_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"

namespace skiabridge {

using testing::FakeToolCanvas;

// Drives the shape tools through a fake canvas and checks their box arithmetic on its own. The
// first and last tests send pointer events to a ShapeTool, then read back the tool's state, the
// shapes recorded in the canvas's made list and whether the live measurements are still active.
// The two between call shape_drag_geometry and shape_outline directly, with no tool or canvas. A
// shape is open from an accepted press until a release or a cancel, and both of those must leave
// the box empty and the measurements ended.
TEST(ShapeTool, a_press_starts_a_shape_and_a_cancel_drops_it_and_its_measurements) {
  FakeToolCanvas canvas;
  ShapeTool tool(canvas, "ellipse");
  EXPECT_FALSE(tool.cancel()) << "nothing open, nothing to redraw";
  ASSERT_TRUE(tool.pointerDown(FakeToolCanvas::at(30, 20)));
  EXPECT_TRUE(tool.creating());
  EXPECT_EQ(tool.kind(), "ellipse");
  EXPECT_EQ(tool.start(), (WexoPoint{30, 20}));
  // Before a drag the box is just the press point, so its left edge is the pressed x and its lower
  // edge the pressed y.
  EXPECT_EQ(tool.box().x0, 30);
  EXPECT_EQ(tool.box().y1, 20);
  // Published by hand because no drag has run, which gives the cancel some measurements to clear.
  canvas.live.publish({30, 20, 50, 40}, 0, false);
  EXPECT_TRUE(tool.cancel());
  EXPECT_FALSE(tool.creating());
  EXPECT_TRUE(tool.box().empty());
  EXPECT_FALSE(canvas.live.active()) << "the measurements end with the shape";
  // The first cancel closed the shape, so the second reports nothing to redraw.
  EXPECT_FALSE(tool.cancel());
}

}  // namespace skiabridge

namespace skiabridge {

namespace {

// Flattened so that one EXPECT_EQ compares and prints all four edges. The comparison is exact, so
// the cases use numbers that come out whole.
std::vector<double> box_of(const svgscene::Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

}  // namespace

TEST(ShapeTool, box_rules_of_each_kind_with_shift_alt_and_the_grid) {
  const WexoSnapConfig off{};
  // Spacing 10 from an origin of 3, so grid lines fall at 3, 13, 23 and 33.
  const WexoSnapConfig grid{true, 10, 3};
  struct Case {
    const char* what;
    const char* kind;
    WexoPoint start, pointer;
    bool shift, alt;
    WexoSnapConfig snap;
    std::vector<double> box;
  };
  // With Shift the longer side wins and keeps its direction: from (50, 50) to (40, 20) is 10 by
  // 30, so the square reaches 30 up and left to (20, 20). With Alt as well the drag is half the
  // side: 10 by 5 becomes 10 each way, 40 to 60. On the grid a drag from (11, 12) to (35, 29) is
  // 24 by 17, which rounds to 20 by 20, and the corner moves to (13, 13).
  const Case cases[] = {
      {"a rectangle between the points", "rect", {10, 10}, {40, 30}, false, false, off, {10, 10, 40, 30}},
      {"Shift up and left: the square above and left", "rect", {50, 50}, {40, 20}, true, false, off, {20, 20, 50, 50}},
      {"Shift and Alt: a square centred on the press", "rect", {50, 50}, {60, 45}, true, true, off, {40, 40, 60, 60}},
      {"Alt grows from the centre", "roundedrect", {50, 50}, {60, 45}, false, true, off, {40, 45, 60, 55}},
      {"the grid rounds size and corner from its origin", "rect", {11, 12}, {35, 29}, false, false, grid,
       {13, 13, 33, 33}},
      {"an ellipse in the dragged box", "ellipse", {10, 10}, {40, 30}, false, false, off, {10, 10, 40, 30}},
      {"a circle up and left", "ellipse", {50, 50}, {40, 20}, true, false, off, {20, 20, 50, 50}},
      {"Alt: the press is the centre", "ellipse", {50, 50}, {60, 45}, false, true, off, {40, 45, 60, 55}},
      {"the ellipse's centre lands on the grid origin too", "ellipse", {11, 12}, {35, 29}, false, false, grid,
       {13, 13, 33, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(box_of(shape_drag_geometry(c.kind, c.start, c.pointer, c.shift, c.alt, c.snap).box), c.box);
  }
}

TEST(ShapeTool, polygons_and_stars_turn_with_the_drag_and_stand_up_with_shift) {
  // The press is the centre and the pointer sets both radius and angle: 30 across and 40 down give
  // a radius of 50.
  const ShapeDragGeometry free = shape_drag_geometry("polygon", {0, 0}, {30, 40}, false, false, {});
  EXPECT_DOUBLE_EQ(free.radius, 50);
  EXPECT_DOUBLE_EQ(free.rotation, std::atan2(40, 30));
  // The drag goes down and to the left, so an angle taken from the pointer could not pass for the
  // upright one.
  const ShapeDragGeometry upright = shape_drag_geometry("star", {0, 0}, {-30, 40}, true, false, {});
  EXPECT_DOUBLE_EQ(upright.rotation, -M_PI / 2) << "Shift puts a point straight up whatever the direction";
  EXPECT_NEAR(upright.box.y0, -50, 1e-9);
  // With one point straight up, the two lowest points stand 36 degrees off straight down, so the
  // box ends at about 40.45 and not at the full radius of 50.
  EXPECT_NEAR(upright.box.y1, 50 * std::cos(M_PI / 5), 1e-9) << "the lowest outer points";
  // Each of the five points brings an inner corner with it, which makes ten.
  EXPECT_EQ(shape_outline("star", {0, 0}, 10, 0).size(), 10u) << "five points, as the model makes them";
  EXPECT_EQ(shape_outline("polygon", {0, 0}, 10, 0).size(), 6u) << "six sides";
  // The grid rounds the radius itself: 14 goes to 10 here, and 4 goes to 0 in the next check.
  EXPECT_DOUBLE_EQ(shape_drag_geometry("polygon", {0, 0}, {14, 0}, false, false, {true, 10, 0}).radius, 10);
  EXPECT_TRUE(shape_drag_geometry("star", {0, 0}, {4, 0}, false, false, {true, 10, 0}).box.empty())
      << "a radius rounded to nothing spans nothing";
}

TEST(ShapeTool, a_release_makes_the_shape_asks_the_dialog_on_a_click_and_drops_nothing_shapes) {
  using Made = testing::FakeToolCanvas::Made;
  struct Case {
    const char* what;
    const char* kind;
    WexoPoint to;
    std::vector<Made> made;
  };
  // For a rectangle the four numbers are corner and size: (10, 20) to (40, 50) is 30 by 30. For
  // polygons and stars they are centre, radius and rotation, so 10 straight down gives a radius of
  // 10 turned by a quarter. The click limit is taken on each axis: 2.9 both ways is about 4.1
  // along the diagonal and still a click, while 3 on one axis is a drag.
  const Case cases[] = {
      {"a rectangle", "rect", {40, 50}, {{"rect", 10, 20, 30, 30}}},
      {"a polygon about the press", "polygon", {10, 30}, {{"polygon", 10, 20, 10, M_PI / 2}}},
      {"a star", "star", {20, 20}, {{"star", 10, 20, 10, 0}}},
      {"2.9 points is a click: the dialog", "star", {12.9, 22.9}, {{"dialog star", 10, 20, 0, 0}}},
      {"3 points on one axis is a drag", "ellipse", {13, 20}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeToolCanvas canvas;
    ShapeTool tool(canvas, c.kind);
    ASSERT_TRUE(tool.pointerDown(FakeToolCanvas::at(10, 20)));
    tool.pointerDragged(FakeToolCanvas::at(c.to.x, c.to.y));
    tool.pointerUp(FakeToolCanvas::at(c.to.x, c.to.y));
    EXPECT_EQ(canvas.made, c.made) << "a flat box makes nothing and opens no dialog";
    // Holds for every row, so a click that opens the dialog and a flat drag that makes nothing
    // close the shape just as a finished one does.
    EXPECT_FALSE(tool.creating());
    EXPECT_TRUE(tool.box().empty());
    EXPECT_FALSE(canvas.live.active());
  }
  FakeToolCanvas blank;
  blank.scene = false;
  ShapeTool tool(blank, "rect");
  EXPECT_FALSE(tool.pointerDown(FakeToolCanvas::at(1, 1))) << "no scene, no shape";
}

}  // namespace skiabridge

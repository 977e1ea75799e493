// The line tool on its own: hover, drags, grid snap and cancel.
#include <gtest/gtest.h>

#include "SkiaBridge/canvas-tools/line_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"

namespace skiabridge {

using testing::FakeToolCanvas;

// Drives a line tool through presses, hovers, drags and releases on a fake canvas, then reads back
// the lines it made. A first press arms the line and fixes its start; a second press or the
// release of a long enough drag finishes it, and a cancel drops it. Where a grid of 10 is set, the
// end rounds to it while the start stays where it was pressed.
TEST(LineTool, an_armed_line_follows_the_hover_snapped_and_its_end_snaps_too) {
  FakeToolCanvas canvas;
  canvas.snap = {true, 10, 0};
  LineTool tool(canvas);
  tool.hover(FakeToolCanvas::at(40, 40));
  EXPECT_EQ(canvas.renders, 0) << "not armed: hover changes nothing";
  tool.pointerDown(FakeToolCanvas::at(12, 13));
  EXPECT_EQ(tool.first(), (WexoPoint{12, 13})) << "the first click is taken as it is";
  tool.hover(FakeToolCanvas::at(44, 47));
  EXPECT_EQ(tool.current(), (WexoPoint{40, 50}));
  canvas.scene = false;
  tool.hover(FakeToolCanvas::at(64, 67));
  EXPECT_EQ(tool.current(), (WexoPoint{40, 50})) << "no editable scene, no hover";
  // The press works out its own end: (64, 67) snaps to (60, 70), although the ignored hover left
  // the current point at (40, 50).
  tool.pointerDown(FakeToolCanvas::at(64, 67));
  ASSERT_EQ(canvas.lines.size(), 1u);
  EXPECT_EQ(canvas.lines[0], (std::vector<double>{12, 13, 60, 70}));
  EXPECT_EQ(canvas.fullRedraws, 1);
}

TEST(LineTool, a_cancel_drops_the_armed_line_without_making_it) {
  FakeToolCanvas canvas;
  LineTool tool(canvas);
  EXPECT_FALSE(tool.cancel());
  tool.pointerDown(FakeToolCanvas::at(10, 10));
  canvas.live.publish({10, 10, 30, 30}, 0, false);
  EXPECT_TRUE(tool.cancel());
  EXPECT_FALSE(tool.armed());
  EXPECT_FALSE(canvas.live.active());
  tool.pointerDown(FakeToolCanvas::at(30, 30));
  EXPECT_TRUE(canvas.lines.empty()) << "the next click arms a new line";
  EXPECT_TRUE(tool.armed());
}

TEST(LineTool, a_drag_of_three_points_makes_the_line_at_the_release_and_a_shorter_one_waits) {
  struct Case {
    const char* what;
    WexoPoint to;
    bool shift;
    std::vector<std::vector<double>> lines;
  };
  // The last drag is about 4.1 points long but 2.9 on either axis, so the threshold goes by axis
  // and not by length. In the first case the grid takes (40, 17) to (40, 20).
  const Case cases[] = {
      {"a drag makes the line at once", {40, 17}, false, {{10, 10, 40, 20}}},
      {"Shift keeps it to 45 degrees", {40, 12}, true, {{10, 10, 40, 10}}},
      {"2.9 points on both axes waits for a second click", {12.9, 12.9}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeToolCanvas canvas;
    canvas.snap = {true, 10, 0};
    LineTool tool(canvas);
    tool.pointerDown(FakeToolCanvas::at(10, 10));
    tool.pointerDragged(FakeToolCanvas::at(c.to.x, c.to.y, c.shift));
    tool.pointerUp(FakeToolCanvas::at(c.to.x, c.to.y, c.shift));
    EXPECT_EQ(canvas.lines, c.lines);
    EXPECT_EQ(tool.armed(), c.lines.empty());
  }
}

}  // namespace skiabridge

// The eraser's ring on its own: hover shows it, leaving and cancel hide it;
// a drag sweeps one stroke of world points.
#include <gtest/gtest.h>

#include <vector>

#include "SkiaBridge/canvas-tools/eraser_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"

namespace skiabridge {

using testing::FakeToolCanvas;

TEST(EraserTool, the_ring_follows_the_hover_and_goes_when_the_pointer_leaves) {
  FakeToolCanvas canvas;
  canvas.scene = false;
  EraserTool tool(canvas);
  EXPECT_FALSE(tool.cancel());
  tool.hover(FakeToolCanvas::at(30, 40));
  EXPECT_TRUE(tool.ringShown()) << "with or without an editable scene";
  EXPECT_EQ(tool.ringCentre(), (WexoPoint{30, 40}));
  EXPECT_EQ(canvas.renders, 1);
  tool.pointerExited();
  EXPECT_FALSE(tool.ringShown());
  tool.pointerExited();
  EXPECT_EQ(canvas.renders, 2) << "no ring, nothing to redraw";
  tool.hover(FakeToolCanvas::at(31, 40));
  EXPECT_TRUE(tool.cancel()) << "a shown ring needs a full redraw when it goes";
  EXPECT_FALSE(tool.ringShown());
  EXPECT_TRUE(tool.carriesOverTo("spray"));
  EXPECT_FALSE(tool.carriesOverTo("select"));
}

TEST(EraserTool, a_drag_hands_the_canvas_its_world_points_once_the_button_comes_up) {
  FakeToolCanvas canvas;
  EraserTool tool(canvas);
  auto at = [](double x, double y) {
    ToolPointer p = FakeToolCanvas::at(x * 2, y * 2);
    p.world = {x, y};
    return p;
  };
  ASSERT_TRUE(tool.pointerDown(at(1, 2)));
  tool.pointerDragged(at(3, 4));
  EXPECT_TRUE(canvas.strokes.empty()) << "nothing before the release";
  EXPECT_EQ(tool.ringCentre(), (WexoPoint{6, 8})) << "the ring follows the drag";
  tool.pointerUp(at(5, 6));
  ASSERT_EQ(canvas.strokes.size(), 1u);
  EXPECT_EQ(canvas.strokes[0], (std::vector<WexoPoint>{{1, 2}, {3, 4}, {5, 6}}));

  tool.pointerUp(at(7, 8));  // no drag in progress
  ASSERT_TRUE(tool.pointerDown(at(1, 1)));
  tool.cancel();  // a cancelled drag is dropped
  tool.pointerUp(at(2, 2));
  EXPECT_EQ(canvas.strokes.size(), 1u);

  canvas.scene = false;
  EXPECT_FALSE(tool.pointerDown(at(1, 1))) << "nothing to stroke without an editable scene";
}

}  // namespace skiabridge

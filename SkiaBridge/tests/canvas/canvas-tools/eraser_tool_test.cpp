// The eraser's ring on its own: hover shows it, leaving and cancel hide it.
#include <gtest/gtest.h>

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

}  // namespace skiabridge

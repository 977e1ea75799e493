// The shape tools: a press starts a shape, being put away drops it.
#include <gtest/gtest.h>

#include "SkiaBridge/canvas-tools/shape_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"

namespace skiabridge {

using testing::FakeToolCanvas;

TEST(ShapeTool, a_press_starts_a_shape_and_a_cancel_drops_it_and_its_measurements) {
  FakeToolCanvas canvas;
  ShapeTool tool(canvas, "ellipse");
  EXPECT_FALSE(tool.cancel()) << "nothing open, nothing to redraw";
  ASSERT_TRUE(tool.pointerDown(FakeToolCanvas::at(30, 20)));
  EXPECT_TRUE(tool.creating());
  EXPECT_EQ(tool.kind(), "ellipse");
  EXPECT_EQ(tool.start(), (WexoPoint{30, 20}));
  EXPECT_EQ(tool.box().x0, 30);
  EXPECT_EQ(tool.box().y1, 20);
  canvas.live.publish({30, 20, 50, 40}, 0, false);
  EXPECT_TRUE(tool.cancel());
  EXPECT_FALSE(tool.creating());
  EXPECT_TRUE(tool.box().empty());
  EXPECT_FALSE(canvas.live.active()) << "the measurements end with the shape";
  EXPECT_FALSE(tool.cancel());
}

}  // namespace skiabridge

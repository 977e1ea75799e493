// The pen on its own: the closing tolerance, hover and being put away.
#include <gtest/gtest.h>

#include "SkiaBridge/canvas-tools/pen_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"

namespace skiabridge {

using testing::FakeToolCanvas;

TEST(PenTool, the_closing_tolerance_is_six_view_points_at_any_zoom) {
  FakeToolCanvas canvas;
  canvas.zoom = 4;
  PenTool tool(canvas);
  tool.pointerDown(FakeToolCanvas::at(10, 10));
  tool.pointerDown(FakeToolCanvas::at(40, 10));
  EXPECT_TRUE(tool.wouldCloseAt(FakeToolCanvas::at(11.5, 8.5)));
  EXPECT_FALSE(tool.wouldCloseAt(FakeToolCanvas::at(11.6, 10)));
  tool.pointerDown(FakeToolCanvas::at(11.6, 10));
  EXPECT_EQ(tool.anchors().size(), 3u) << "1.6 world units is 6.4 view points away";
  canvas.scene = false;
  EXPECT_FALSE(tool.wouldCloseAt(FakeToolCanvas::at(10, 10))) << "no editable scene";
}

TEST(PenTool, hover_follows_the_snapped_pointer_while_a_path_is_open) {
  FakeToolCanvas canvas;
  canvas.snap = {true, 5, 0};
  PenTool tool(canvas);
  tool.hover(FakeToolCanvas::at(12, 12));
  EXPECT_FALSE(tool.hasCurrent());
  tool.pointerDown(FakeToolCanvas::at(11, 9));
  EXPECT_EQ(tool.anchors().front(), (WexoPoint{10, 10}));
  EXPECT_FALSE(tool.hasCurrent());
  tool.hover(FakeToolCanvas::at(23, 31, true));
  EXPECT_TRUE(tool.hasCurrent());
  EXPECT_EQ(tool.current(), (WexoPoint{25, 30})) << "Shift waits for the press";
}

TEST(PenTool, being_put_away_finishes_the_path_open_and_unselected) {
  FakeToolCanvas canvas;
  PenTool tool(canvas);
  EXPECT_FALSE(tool.cancel());
  tool.pointerDown(FakeToolCanvas::at(0, 0));
  tool.cancel();
  EXPECT_TRUE(canvas.paths.empty()) << "one anchor makes no path";
  EXPECT_FALSE(tool.active());
  tool.pointerDown(FakeToolCanvas::at(0, 0));
  tool.pointerDown(FakeToolCanvas::at(20, 0));
  tool.pointerDown(FakeToolCanvas::at(20, 20));
  tool.cancel();
  ASSERT_EQ(canvas.paths.size(), 1u);
  EXPECT_EQ(canvas.paths[0], (std::pair<std::string, bool>("M0 0 L20 0 L20 20", false)));
  EXPECT_TRUE(tool.anchors().empty());
  EXPECT_EQ(canvas.fullRedraws, 2);
}

}  // namespace skiabridge

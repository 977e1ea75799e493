// The zoom and hand tools on their own: clicks, marquees and pans.
#include <gtest/gtest.h>

#include "SkiaBridge/canvas-tools/zoom_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"

namespace skiabridge {

using testing::FakeToolCanvas;

TEST(ZoomTool, a_drag_past_four_points_both_ways_zooms_to_it_and_anything_less_is_a_click) {
  using Made = FakeToolCanvas::Made;
  struct Case {
    const char* what;
    WexoPoint to;
    bool alt;
    std::vector<Made> zooms;
    bool backToSelect;
  };
  const Case cases[] = {
      {"a box", {60, 50}, false, {{"box", 10, 20, 60, 50}}, true},
      {"10 by 3 is a click", {20, 23}, false, {{"in", 20, 23, 0, 0}}, false},
      {"Alt clicks out", {10, 20}, true, {{"out", 10, 20, 0, 0}}, false},
      {"4 points is still a click", {14, 60}, false, {{"in", 14, 60, 0, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeToolCanvas canvas;
    ZoomTool tool(canvas);
    ASSERT_TRUE(tool.pointerDown(FakeToolCanvas::at(10, 20, false, c.alt)));
    tool.pointerDragged(FakeToolCanvas::at(c.to.x, c.to.y, false, c.alt));
    EXPECT_TRUE(tool.marquee().shown());
    tool.pointerUp(FakeToolCanvas::at(c.to.x, c.to.y, false, c.alt));
    EXPECT_FALSE(tool.marquee().shown());
    EXPECT_EQ(canvas.zooms, c.zooms);
    EXPECT_EQ(canvas.chosen, c.backToSelect ? std::vector<std::string>{"select"} : std::vector<std::string>{});
  }
}

TEST(PanTool, a_drag_pans_by_each_step_with_a_closed_hand) {
  FakeToolCanvas canvas;
  PanTool tool(canvas);
  EXPECT_EQ(tool.cursor(), "");
  ASSERT_TRUE(tool.pointerDown(FakeToolCanvas::at(10, 10)));
  EXPECT_EQ(tool.cursor(), "closedhand");
  tool.pointerDragged(FakeToolCanvas::at(15, 8));
  tool.pointerDragged(FakeToolCanvas::at(25, 8));
  tool.pointerUp(FakeToolCanvas::at(25, 8));
  EXPECT_EQ(canvas.pans, (std::vector<WexoPoint>{{5, -2}, {10, 0}}));
  tool.pointerDragged(FakeToolCanvas::at(40, 40));
  EXPECT_EQ(canvas.pans.size(), 2u) << "no drag after the release";
  EXPECT_EQ(tool.cursor(), "");
}

}  // namespace skiabridge

// The measure tool: distance and angle of a drag, Shift at 45 degrees, and
// the line staying until the tool goes.
#include <gtest/gtest.h>

#include <cmath>

#include "SkiaBridge/canvas-tools/measure_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"

namespace skiabridge {

using testing::FakeToolCanvas;

// Drags a measure tool from (10, 10) to several ends and checks the single record made at the
// release: start, end, distance and angle in degrees. The angle is counted with up as positive
// although y grows downwards. After the release measuring is over but the line stays shown, until
// a cancel removes it.
TEST(MeasureTool, a_release_reports_distance_and_an_angle_counted_up_the_screen) {
  struct Case {
    const char* what;
    WexoPoint to;
    bool shift;
    std::vector<double> measure;
  };
  // From (10, 10) to (13, 6) is 3 across and 4 up, so the distance is 5 and the angle about 53.13.
  const Case cases[] = {
      {"right and up is a positive angle", {13, 6}, false, {10, 10, 13, 6, 5, std::atan2(4, 3) * 180 / M_PI}},
      {"straight down", {10, 30}, false, {10, 10, 10, 30, 20, -90}},
      {"Shift at 45 degrees", {20, 1}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeToolCanvas canvas;
    MeasureTool tool(canvas);
    ASSERT_TRUE(tool.pointerDown(FakeToolCanvas::at(10, 10)));
    tool.pointerDragged(FakeToolCanvas::at(c.to.x, c.to.y, c.shift));
    EXPECT_TRUE(canvas.measures.empty()) << "nothing before the release";
    tool.pointerUp(FakeToolCanvas::at(c.to.x, c.to.y, c.shift));
    ASSERT_EQ(canvas.measures.size(), 1u);
    const std::vector<double>& m = canvas.measures[0];
    // The pointer at (20, 1) is about 42 degrees up; Shift turns the line to 45 and keeps its
    // length of about 13.45, so the end is near (19.51, 0.49).
    if (c.shift) {
      EXPECT_NEAR(m[5], 45, 1e-9);
      EXPECT_NEAR(m[2] - m[0], m[1] - m[3], 1e-9) << "the end is on the diagonal";
      EXPECT_NEAR(m[4], std::hypot(10, 9), 1e-9) << "at the pointer's distance";
    } else {
      for (std::size_t i = 0; i < c.measure.size(); ++i) EXPECT_NEAR(m[i], c.measure[i], 1e-9) << i;
    }
    EXPECT_FALSE(tool.measuring());
    EXPECT_TRUE(tool.lineShown()) << "the line stays on screen";
    EXPECT_TRUE(tool.cancel()) << "until another tool is chosen";
    EXPECT_FALSE(tool.lineShown());
  }
}

}  // namespace skiabridge

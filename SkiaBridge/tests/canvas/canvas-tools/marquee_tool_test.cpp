// The marquee on its own, and the selection and zoom tools that run one.
#include <gtest/gtest.h>

#include <cairo.h>

#include "SkiaBridge/canvas-tools/marquee_tool.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/canvas-tools/zoom_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

using testing::FakeToolCanvas;

// An accent pixel within a dash's length along a horizontal or vertical
// edge through (x, y), on either side of it.
bool accent_on_edge(cairo_surface_t* frame, int x, int y, bool horizontal) {
  // The outline is dashed, so a single pixel could fall in a gap; five in a row are tried before
  // the edge counts as missing.
  for (int along = 0; along < 5; ++along) {
    // An edge on a whole coordinate lies between two pixels: for y = 40 these are rows 39 and 40.
    for (int side = -1; side <= 0; ++side) {
      const int px = horizontal ? x + along : x + side, py = horizontal ? y + side : y + along;
      if (testing::frame_pixel(frame, px, py) == 0xFF4F80FFu) return true;
    }
  }
  return false;
}

TEST(MarqueeTool, shows_between_its_corners_through_the_camera_and_a_cancel_hides_it) {
  FakeToolCanvas canvas;
  MarqueeTool marquee(canvas);
  EXPECT_FALSE(marquee.cancel());
  // The corners are given from bottom right to top left, so the drawing has to cope with a second
  // corner smaller than the first.
  marquee.set(true, {25, 20}, {5, 10});
  EXPECT_TRUE(marquee.overlayAnimates());
  EXPECT_EQ(canvas.animationChanges, 1);
  EXPECT_EQ(canvas.renders, 1);
  const svgscene::cairo::Surface surface = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, 80, 60);
  ASSERT_TRUE(surface);
  cairo_surface_t* frame = surface.get();
  const svgscene::cairo::Context context(cairo_create(frame));
  cairo_t* cr = context.get();
  cairo_matrix_t camera;
  // Scale 2 and a shift of 4 in x: (25, 20) lands on (2 * 25 + 4, 2 * 20) = (54, 40), and (5, 10)
  // on (14, 20).
  cairo_matrix_init(&camera, 2, 0, 0, 2, 4, 0);
  marquee.drawOverlay(cr, camera);
  // Device corners (14, 20) and (54, 40), whichever way it was dragged.
  EXPECT_TRUE(accent_on_edge(frame, 20, 40, true));
  EXPECT_TRUE(accent_on_edge(frame, 20, 20, true));
  EXPECT_TRUE(accent_on_edge(frame, 54, 25, false));
  EXPECT_TRUE(accent_on_edge(frame, 14, 25, false));
  EXPECT_FALSE(accent_on_edge(frame, 30, 30, true)) << "nothing inside";
  EXPECT_FALSE(accent_on_edge(frame, 20, 44, true)) << "nothing outside";
  EXPECT_TRUE(marquee.cancel());
  EXPECT_FALSE(marquee.shown());
  // Showing and hiding each report one animation change, which brings the count to 2.
  EXPECT_EQ(canvas.animationChanges, 2);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  marquee.drawOverlay(cr, camera);
  EXPECT_FALSE(accent_on_edge(frame, 20, 40, true)) << "a hidden marquee draws nothing";
}

// The select tool answers to two names, so a switch between them may keep a marquee that is under
// way. Asking carriesOverTo changes nothing itself: the marquee is still there for the cancel that
// follows.
TEST(SelectTool, keeps_its_marquee_between_its_two_names_and_drops_it_for_another_tool) {
  FakeToolCanvas canvas;
  SelectTool select(canvas);
  select.marquee().set(true, {0, 0}, {10, 10});
  EXPECT_TRUE(select.overlayAnimates());
  EXPECT_TRUE(select.carriesOverTo("directselect"));
  EXPECT_TRUE(select.carriesOverTo("select"));
  EXPECT_FALSE(select.carriesOverTo("zoom"));
  EXPECT_TRUE(select.cancel());
  EXPECT_FALSE(select.marquee().shown());
  ZoomTool zoom(canvas);
  // The zoom tool has a marquee of its own and does not hand it on to the selection tool.
  EXPECT_FALSE(zoom.carriesOverTo("select"));
  zoom.marquee().set(true, {0, 0}, {10, 10});
  EXPECT_TRUE(zoom.overlayAnimates());
  EXPECT_TRUE(zoom.cancel());
  EXPECT_FALSE(zoom.overlayAnimates());
}

}  // namespace skiabridge

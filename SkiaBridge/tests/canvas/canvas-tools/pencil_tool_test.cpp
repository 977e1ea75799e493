// Free Hand on its own: a drag records points with their times, previews a
// polyline and hands strokes of two points or more over at the release.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "SkiaBridge/canvas-tools/pencil_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"

namespace skiabridge {

using testing::FakeToolCanvas;

// The clock is set before each event, so the two times show that a point is stamped when its event
// arrives and not at the release. The release repeats the last dragged position and adds no third
// point.
TEST(PencilTool, a_drag_hands_over_its_points_times_and_zoom_at_the_release) {
  FakeToolCanvas canvas;
  canvas.zoom = 0;
  PencilTool tool(canvas);
  canvas.clock = 5;
  ASSERT_TRUE(tool.pointerDown(FakeToolCanvas::at(1, 1)));
  canvas.clock = 5.25;
  tool.pointerDragged(FakeToolCanvas::at(4, 5));
  // Nothing may reach the canvas while the button is still down.
  EXPECT_TRUE(canvas.strokes.empty());
  tool.pointerUp(FakeToolCanvas::at(4, 5));
  ASSERT_EQ(canvas.strokes.size(), 1u);
  EXPECT_EQ(canvas.strokes[0], (std::vector<WexoPoint>{{1, 1}, {4, 5}}));
  EXPECT_EQ(canvas.strokeTimes[0], (std::vector<double>{5, 5.25}));
  EXPECT_EQ(canvas.strokeZooms[0], 1) << "no usable camera: one view point per unit";
  EXPECT_FALSE(tool.recording());

  // A press and release on one spot record one point, so the stroke count stays at 1 from the drag
  // before.
  tool.pointerDown(FakeToolCanvas::at(1, 1));
  tool.pointerUp(FakeToolCanvas::at(1, 1));
  EXPECT_EQ(canvas.strokes.size(), 1u) << "a single point makes no stroke";
  tool.pointerDown(FakeToolCanvas::at(1, 1));
  tool.pointerDragged(FakeToolCanvas::at(9, 1));
  EXPECT_TRUE(tool.cancel()) << "a drawn preview needs a full redraw";
  // The release still arrives after the cancel and must find nothing to hand over, although two
  // points had been recorded.
  tool.pointerUp(FakeToolCanvas::at(9, 1));
  EXPECT_EQ(canvas.strokes.size(), 1u) << "a cancelled stroke is dropped";
  // Without an editable scene the press is refused, and its return value says so.
  canvas.scene = false;
  EXPECT_FALSE(tool.pointerDown(FakeToolCanvas::at(1, 1)));
}

// The drag is not released, so what is drawn is the preview. At y = 10.5 the line runs through the
// middle of pixel row 10 and covers it fully, which lets the test compare an exact colour.
TEST(PencilTool, the_preview_is_the_polyline_so_far) {
  FakeToolCanvas canvas;
  PencilTool tool(canvas);
  tool.pointerDown(FakeToolCanvas::at(10, 10.5));
  tool.pointerDragged(FakeToolCanvas::at(90, 10.5));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 30);
  cairo_t* cr = cairo_create(surface);
  cairo_matrix_t camera;
  cairo_matrix_init_identity(&camera);
  tool.drawOverlay(cr, camera);
  cairo_surface_flush(surface);
  const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                           10 * cairo_image_surface_get_stride(surface));
  EXPECT_EQ(row[50], 0xff4f80ffu);
  // Pixel 95 is past the end of the line at x = 90 and has to stay transparent.
  EXPECT_EQ(row[95], 0u);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace skiabridge

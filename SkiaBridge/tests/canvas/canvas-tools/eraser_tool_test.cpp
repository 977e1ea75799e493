// The eraser's and the spray's ring and strokes on their own: hover shows
// the ring, leaving and cancel hide it; a drag sweeps one stroke of world
// points, the spray's from its emitter.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/eraser_tool.h"
#include "SkiaBridge/tests/canvas/canvas-tools/fake_tool_canvas.h"
#include "platform/timer.h"

namespace skiabridge {

using testing::FakeToolCanvas;

TEST(EraserTool, the_ring_follows_the_hover_and_goes_when_the_pointer_leaves) {
  FakeToolCanvas canvas;
  // Hovering has to work without a scene, although a press is refused in that case, as the drag
  // test checks at its end.
  canvas.scene = false;
  EraserTool tool(canvas);
  // Nothing is shown yet, so cancel has nothing to take away and says so by returning false.
  EXPECT_FALSE(tool.cancel());
  tool.hover(FakeToolCanvas::at(30, 40));
  EXPECT_TRUE(tool.ringShown()) << "with or without an editable scene";
  EXPECT_EQ(tool.ringCentre(), (WexoPoint{30, 40}));
  EXPECT_EQ(canvas.renders, 1);
  tool.pointerExited();
  EXPECT_FALSE(tool.ringShown());
  tool.pointerExited();
  // The hover asked for one frame and the first exit for another; the second exit found no ring
  // and added none.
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
  // View points are twice the world points here, so mixing the two spaces up shows: the ring has
  // to sit at view (6,8) while the stroke records world (3,4).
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

  // A stray release, and further down a release after a cancel, both have to leave the stroke
  // count at one.
  tool.pointerUp(at(7, 8));  // no drag in progress
  ASSERT_TRUE(tool.pointerDown(at(1, 1)));
  tool.cancel();  // a cancelled drag is dropped
  tool.pointerUp(at(2, 2));
  EXPECT_EQ(canvas.strokes.size(), 1u);

  canvas.scene = false;
  EXPECT_FALSE(tool.pointerDown(at(1, 1))) << "nothing to stroke without an editable scene";
}

}  // namespace skiabridge

namespace skiabridge {

TEST(EraserTool, the_spray_emits_eighteen_points_a_second_while_held_still) {
  // Timers move only when the test advances this clock, so the number of ticks is exact and
  // doesn't depend on how fast the machine runs.
  platform::ManualTimerClock clock;
  FakeToolCanvas canvas;
  canvas.tool = "spray";
  EraserTool tool(canvas);
  ASSERT_TRUE(tool.pointerDown(FakeToolCanvas::at(10, 10)));
  EXPECT_TRUE(tool.emitting());
  clock.advance(std::chrono::milliseconds(1000));
  // The drag comes after the full second, so all the points so far sit at the press position: 1
  // for the press plus 18 ticks makes 19.
  tool.pointerDragged(FakeToolCanvas::at(30, 10));
  EXPECT_EQ(tool.stroke().size(), 19u) << "the press and 18 ticks, all where the pointer held";
  // A tick is due every 1000 / 18, or about 55.6 ms, so 56 ms lets exactly one more through. It
  // lands at the dragged position and brings the stroke to 20.
  clock.advance(std::chrono::milliseconds(56));
  tool.pointerUp(FakeToolCanvas::at(30, 10));
  EXPECT_FALSE(tool.emitting());
  ASSERT_EQ(canvas.strokes.size(), 1u);
  EXPECT_EQ(canvas.strokes[0].size(), 20u) << "the release adds nothing; a drag only moves the emitter";
  EXPECT_EQ(canvas.strokes[0].back(), (WexoPoint{30, 10}));
  // Half a second would hold nine more ticks if the timer were still running.
  clock.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(clock.pending(), 0u) << "the emitter stops at the release";
}

TEST(EraserTool, single_points_make_a_spray_dab_and_no_erasure) {
  platform::ManualTimerClock clock;
  for (const char* name : {"spray", "eraser"}) {
    SCOPED_TRACE(name);
    FakeToolCanvas canvas;
    canvas.tool = name;
    EraserTool tool(canvas);
    tool.pointerDown(FakeToolCanvas::at(5, 5));
    tool.pointerUp(FakeToolCanvas::at(5, 5));
    // A press and release without movement leaves one point, which is enough for a dab of spray
    // but is dropped for the eraser.
    EXPECT_EQ(canvas.strokes.size(), std::string(name) == "spray" ? 1u : 0u);
  }
}

// The ring's size is the width in world units times the zoom, and both limits are included: 62 x 2
// = 124 still gets a cursor, while 20 x 0.1 = 2 falls back to the crosshair. Zero, negative, NaN
// and infinite widths are replaced by the default, 20 for the eraser and 10 for the spray, before
// the zoom is applied, so NaN at zoom 2 gives 40.
TEST(EraserTool, the_cursor_shows_rings_of_3_to_124_view_points_and_the_canvas_draws_the_rest) {
  struct Case {
    const char* what;
    const char* tool;
    double width, zoom;
    std::string cursor;
  };
  const Case cases[] = {
      {"the eraser's default 20 units at zoom 1", "eraser", 0, 1, "ring-20"},
      {"a negative width reads as the default", "eraser", -4, 1, "ring-20"},
      {"a width that is not a number reads as the default", "eraser", std::nan(""), 2, "ring-40"},
      {"an infinite width reads as the default", "spray", INFINITY, 1, "ring-10"},
      {"2 view points is below a cursor", "eraser", 0, 0.1, "crosshair"},
      {"3 view points shows", "spray", 3, 1, "ring-3"},
      {"125 view points is above a cursor", "eraser", 125, 1, "crosshair"},
      {"124 view points shows", "eraser", 62, 2, "ring-124"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeToolCanvas canvas;
    canvas.tool = c.tool;
    (std::string(c.tool) == "spray" ? canvas.sprayWidth : canvas.eraserWidth) = c.width;
    canvas.zoom = c.zoom;
    EraserTool tool(canvas);
    EXPECT_EQ(std::string(tool.cursor()), c.cursor);
  }
}

TEST(EraserTool, the_canvas_draws_the_ring_only_when_the_cursor_cannot) {
  FakeToolCanvas canvas;
  EraserTool tool(canvas);
  // Draws the overlay at a given zoom and returns the alpha found on the ring's right edge. At
  // zoom 8 the radius is 80, so the sample at x = 180 still fits the 200 pixel surface.
  auto drawn = [&](double zoom) {
    canvas.zoom = zoom;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t camera;
    cairo_matrix_init_scale(&camera, zoom, zoom);
    tool.drawOverlay(cr, camera);
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int painted = 0;
    // The ring's radius is 20 units x zoom / 2 around (100, 100).
    const double r = 10 * zoom;
    const int x = static_cast<int>(100 + r), y = 100;
    // Reading the pixel as a whole 32-bit value puts alpha in the top byte whatever the byte
    // order, which is why a shift is used and not a byte offset.
    painted = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24;
    const int inside = reinterpret_cast<const std::uint32_t*>(data + y * stride)[100] >> 24;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_EQ(inside, 0) << "a ring, not a disc";
    return painted;
  };
  // The hover sets the ring's centre, so it has to come before any drawing.
  tool.hover(FakeToolCanvas::at(100, 100));
  EXPECT_EQ(drawn(1), 0) << "a 20 point ring is the cursor's";
  EXPECT_GT(drawn(8), 0x80) << "a 160 point ring is drawn on the canvas";
}

TEST(EraserTool, the_eraser_drag_previews_its_swath_and_the_spray_its_dots) {
  platform::ManualTimerClock clock;
  for (const char* name : {"eraser", "spray"}) {
    SCOPED_TRACE(name);
    FakeToolCanvas canvas;
    canvas.tool = name;
    canvas.eraserWidth = 20;
    canvas.sprayWidth = 20;
    EraserTool tool(canvas);
    // The clock moves only after the drag, so the spray has its press point at x = 20 and its
    // ticks at x = 80. Both are 30 pixels from the sample at (50,50), well beyond the radius of 10
    // that a width of 20 gives.
    tool.pointerDown(FakeToolCanvas::at(20, 50));
    tool.pointerDragged(FakeToolCanvas::at(80, 50));
    clock.advance(std::chrono::milliseconds(300));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t camera;
    cairo_matrix_init_identity(&camera);
    tool.drawOverlay(cr, camera);
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int covered = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) covered += (reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] >> 24) > 0;
    }
    if (std::string(name) == "eraser") {
      // A 20 wide eraser dragged along y = 50 covers rows 40 to 60. Row 50 is the middle of the
      // swath, row 39 lies just outside it where the rim runs, and row 30 is clear of both.
      EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(data + 50 * stride)[50] >> 24, 140u) << "the white swath";
      EXPECT_GT(reinterpret_cast<const std::uint32_t*>(data + 39 * stride)[50] >> 24, 0u) << "its dark rim";
      EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(data + 30 * stride)[50] >> 24, 0u) << "nothing beyond";
    } else {
      EXPECT_GT(covered, 20) << "dots around the emitter";
      EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(data + 50 * stride)[50] >> 24, 0u)
          << "no dots along the drag: the spray emits where the pointer is";
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    tool.pointerUp(FakeToolCanvas::at(80, 50));
  }
}

}  // namespace skiabridge

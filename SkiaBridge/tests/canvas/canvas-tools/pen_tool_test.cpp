// The pen on its own: the closing tolerance, hover, being put away, and
// gestures as records of pointer events with the path they make.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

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
  // The press goes where wouldCloseAt just said no, so it has to add a third anchor instead of
  // closing the path.
  tool.pointerDown(FakeToolCanvas::at(11.6, 10));
  EXPECT_EQ(tool.anchors().size(), 3u) << "1.6 world units is 6.4 view points away";
  canvas.scene = false;
  EXPECT_FALSE(tool.wouldCloseAt(FakeToolCanvas::at(10, 10))) << "no editable scene";
}

// The snap step is 5, so the press at (11, 9) lands on (10, 10) and the hover at (23, 31) on (25,
// 30). Hovering before the first press, or the press alone, leaves no current point; it takes a
// hover with a path open.
TEST(PenTool, hover_follows_the_snapped_pointer_while_a_path_is_open) {
  FakeToolCanvas canvas;
  canvas.snap = {true, 5, 0};
  PenTool tool(canvas);
  tool.hover(FakeToolCanvas::at(12, 12));
  EXPECT_FALSE(tool.hasCurrent());
  tool.pointerDown(FakeToolCanvas::at(11, 9));
  EXPECT_EQ(tool.anchors().front().point, (WexoPoint{10, 10}));
  EXPECT_FALSE(tool.hasCurrent());
  // Turned to 45 degrees at its distance of 25 from (10, 10), the point would be near (27.7,
  // 27.7). Getting the plain grid point (25, 30) shows that hover ignores Shift.
  tool.hover(FakeToolCanvas::at(23, 31, true));
  EXPECT_TRUE(tool.hasCurrent());
  EXPECT_EQ(tool.current(), (WexoPoint{25, 30})) << "Shift waits for the press";
}

// The presses here have no releases, as a press by itself is enough to add an anchor. A cancel
// with two or more anchors hands the path to the canvas, while one with a single anchor drops it;
// both leave the tool inactive.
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
  // The flag of the pair is the selection, false for a path finished by cancel. The outer
  // parentheses keep the comma in the template arguments from splitting the macro's arguments.
  EXPECT_EQ(canvas.paths[0], (std::pair<std::string, bool>("M0,0L20,0L20,20", false)));
  EXPECT_TRUE(tool.anchors().empty());
  // The count runs over the whole test: three cancels, the first of them with nothing open, and
  // two full redraws.
  EXPECT_EQ(canvas.fullRedraws, 2);
}

namespace {

// One pointer event of a gesture: d press, m drag, u release, k Return,
// z undo, t another tool chosen; at a world point with Shift or Alt.
struct PenEvent {
  char kind;
  // The defaults let events that need no position, such as {'k'}, be written with their kind
  // alone.
  double x = 0, y = 0;
  bool shift = false, alt = false;
};

struct PenCase {
  const char* what;
  // Sets the quantum and the drag and closing thresholds for the case. At zoom 2 the quantum is
  // half a world unit, and 10.8 goes down to 10.5.
  double zoom;
  std::vector<PenEvent> events;
  // The path made ("" for none) and whether it was selected.
  std::string path;
  bool selected = false;
};

// Each point becomes a press and a release on the same spot with no drag between them, so a click
// can never pull a handle.
std::vector<PenEvent> clicks(std::initializer_list<std::pair<double, double>> points) {
  std::vector<PenEvent> out;
  for (const auto& [x, y] : points) {
    out.push_back({'d', x, y});
    out.push_back({'u', x, y});
  }
  return out;
}

// Joins two gestures in playing order. The left one is taken by value and extended, so the
// caller's vector is untouched.
std::vector<PenEvent> operator+(std::vector<PenEvent> a, const std::vector<PenEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// Coordinates go down to the quantum, not to the nearest: at zoom 2, 40.9 becomes 40.5. A handle
// dragged to (60, 10) from the anchor (50, 0) is mirrored to (40, -10), the second control point
// of the incoming curve. With Shift, (30, 29) lies 41.7 from the start, which at 45 degrees is
// 29.5 on each axis and goes down to 29.
TEST(PenTool, gestures_make_the_paths_their_anchors_and_handles_describe) {
  const std::vector<PenCase> cases = {
      {"three clicks and Return: a polyline, end points quantised to a view point", 2,
       clicks({{10.3, 10.8}, {40.26, 10.1}, {40.9, 30.74}}) + std::vector<PenEvent>{{'k'}}, "M10,10.5L40,10L40.5,30.5",
       false},
      {"a drag on the second anchor pulls a mirrored incoming handle", 1,
       clicks({{0, 0}}) + std::vector<PenEvent>{{'d', 50, 0}, {'m', 51, 1}, {'m', 60, 10}, {'u', 60, 10}, {'k'}},
       "M0,0C0,0 40,-10 50,0", false},
      {"Alt moves only the outgoing handle after the first drag", 1,
       clicks({{0, 0}}) + std::vector<PenEvent>{{'d', 50, 0}, {'m', 60, 10}, {'m', 70, 0, false, true},
                                                 {'u', 70, 0}, {'d', 100, 0}, {'u', 100, 0}, {'k'}},
       "M0,0C0,0 40,-10 50,0C70,0 100,0 100,0", false},
      {"a drag below three view points adds a corner", 1,
       clicks({{0, 0}}) + std::vector<PenEvent>{{'d', 50, 0}, {'m', 52, 1}, {'u', 52, 1}, {'k'}}, "M0,0L50,0", false},
      {"a click on the first anchor closes with a line", 1,
       clicks({{0, 0}, {50, 0}, {50, 50}, {1, 1}}), "M0,0L50,0L50,50L0,0z", true},
      {"a drag on the first anchor closes with a mirrored curve", 1,
       clicks({{0, 0}, {50, 0}, {50, 50}}) +
           std::vector<PenEvent>{{'d', 0, 0}, {'m', 2, 0}, {'m', 10, -10}, {'u', 10, -10}},
       "M0,0L50,0L50,50C50,50 -10,10 0,0z", true},
      {"a click on the last anchor finishes open and selected", 1,
       clicks({{0, 0}, {50, 0}, {50, 50}, {50, 50}}), "M0,0L50,0L50,50", true},
      {"a click on a middle anchor adds nothing", 1, clicks({{0, 0}, {50, 0}, {50, 50}, {50, 1}}) +
                                                         std::vector<PenEvent>{{'k'}},
       "M0,0L50,0L50,50", false},
      {"undo takes back the last anchor", 1, clicks({{0, 0}, {50, 0}, {50, 50}}) + std::vector<PenEvent>{{'z'}, {'k'}},
       "M0,0L50,0", false},
      {"a tool change finishes open, unselected", 1, clicks({{0, 0}, {30, 0}}) + std::vector<PenEvent>{{'t'}},
       "M0,0L30,0", false},
      {"one anchor makes nothing", 1, clicks({{0, 0}}) + std::vector<PenEvent>{{'k'}}, "", false},
      {"Shift turns the segment to 45 degrees at the same distance", 1,
       std::vector<PenEvent>{{'d', 0, 0}, {'u', 0, 0}, {'d', 30, 29, true}, {'u', 30, 29}, {'k'}},
       "M0,0L29,29", false},
  };
  for (const PenCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new canvas and tool for each case, so the single path expected below can only come from
    // this gesture.
    FakeToolCanvas canvas;
    canvas.zoom = c.zoom;
    PenTool tool(canvas);
    for (const PenEvent& e : c.events) {
      // World and view points are the same here; the zoom only sets the
      // thresholds and the quantum.
      ToolPointer p = FakeToolCanvas::at(e.x, e.y, e.shift, e.alt);
      switch (e.kind) {
        case 'd': tool.pointerDown(p); break;
        case 'm': tool.pointerDragged(p); break;
        case 'u': tool.pointerUp(p); break;
        case 'k': tool.finishKey(); break;
        // The tool has to report that it took the undo itself, which here removes the anchor (50,
        // 50) and leaves the path open for Return.
        case 'z': EXPECT_TRUE(tool.consumeUndo(false)); break;
        // Choosing another tool reaches the pen as cancel, the same call as being put away.
        case 't': tool.cancel(); break;
      }
    }
    // An empty string means that no path may reach the canvas at all. The checks below index the
    // first path, so the case ends here.
    if (c.path.empty()) {
      EXPECT_TRUE(canvas.paths.empty());
      continue;
    }
    // Stops the test before paths[0] is read from an empty vector. The cases after a failing one
    // are then not run.
    ASSERT_EQ(canvas.paths.size(), 1u);
    EXPECT_EQ(canvas.paths[0].first, c.path);
    EXPECT_EQ(canvas.paths[0].second, c.selected);
    EXPECT_FALSE(tool.active());
  }
}

// The overlay is drawn in the middle of a drag, with no release after the second press. Pulling
// from (80, 50) to (80, 20) puts the mirrored handle at (80, 80), and the identity camera makes
// world points and pixels the same.
TEST(PenTool, the_preview_draws_the_path_its_handles_and_anchor_squares) {
  FakeToolCanvas canvas;
  PenTool tool(canvas);
  tool.pointerDown(FakeToolCanvas::at(20, 50));
  tool.pointerUp(FakeToolCanvas::at(20, 50));
  tool.pointerDown(FakeToolCanvas::at(80, 50));
  tool.pointerDragged(FakeToolCanvas::at(80, 20));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cairo_t* cr = cairo_create(surface);
  cairo_matrix_t camera;
  cairo_matrix_init_identity(&camera);
  tool.drawOverlay(cr, camera);
  // Cairo may still hold drawing back, so the surface is flushed before its memory is read
  // directly.
  cairo_surface_flush(surface);
  const auto at = [&](int x, int y) {
    // The stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
    // pixels, whose top eight bits are the alpha.
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  };
  EXPECT_EQ(at(80, 20), 0xff4f80ffu) << "the outgoing handle's dot";
  EXPECT_EQ(at(80, 80), 0xff4f80ffu) << "the mirrored incoming handle's dot";
  // A line along x = 80 straddles pixel columns 79 and 80 and can be only partly opaque in each,
  // so this asks for at least half alpha and no exact colour.
  EXPECT_GE(at(80, 35) >> 24, 0x80u) << "the handle line";
  EXPECT_EQ(at(20, 50), 0xffffffffu) << "an anchor square is white inside";
  EXPECT_EQ(at(17, 50) >> 24, 0xffu) << "and outlined";
  // The surface starts out transparent. The curve bulges towards (80, 80) but gets no lower than
  // about y = 63, so row 90 stays clear of it.
  EXPECT_EQ(at(50, 90), 0u) << "nothing elsewhere";
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace skiabridge

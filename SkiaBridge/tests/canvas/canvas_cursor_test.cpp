// The cursor says what a press would do: by tool and keys, and by what lies
// under the pointer (the pen's closing anchor, an object Alt would copy, a
// moving drag that leaves copies); the measure's ends snap to anchors.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/measure_tool.h"
#include "SkiaBridge/canvas-tools/pen_tool.h"
#include "SkiaBridge/canvas-tools/vector_cursor.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"

namespace skiabridge {

namespace {

struct Canvas {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  explicit Canvas(const std::string& svg) {
    model.loadMasterSVG(svg);
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    view->setFitZoom(1);
    platform::drain_main_queue();
  }
  ~Canvas() { view->setMasterModel(nullptr); }
};

// A 200 × 100 page on the 200 × 100 host: one view point per unit.
const char* kPage = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
                    "<g id='layer1'><rect id='r' x='50' y='20' width='40' height='30' fill='#0a0'/></g></svg>";

}  // namespace

TEST(VectorCursor, each_tool_names_its_cursor_for_the_keys_held) {
  struct Case {
    const char* tool;
    VectorCursorKeys keys;
    const char* cursor;
  };
  const Case cases[] = {
      {"select", {}, "select"},
      {"select", {false, true, false}, "select-option"},
      {"select", {true, false, false}, "select-shift"},
      {"select", {true, true, false}, "select-option"},
      {"directselect", {true, false, false}, "direct-select-shift"},
      {"path", {true, true, false}, "pen"},
      {"addanchor", {false, true, false}, "pen-delete"},
      {"delanchor", {false, true, false}, "pen-add"},
      {"fhpath", {false, true, false}, "pencil-erase"},
      {"rect", {false, true, false}, "rect-option"},
      {"rect", {true, false, false}, "rect"},
      {"roundedrect", {false, true, false}, "rounded-rect"},
      {"ellipse", {false, true, false}, "ellipse-option"},
      {"text", {true, false, false}, "text-shift"},
      {"zoom", {false, true, false}, "zoomout"},
      {"xhand", {}, "openhand"},
      {"spray", {}, "crosshair"},
      {"brush", {false, true, false}, "select"},
  };
  for (const Case& c : cases) EXPECT_EQ(vector_tool_cursor(c.tool, c.keys, {}), c.cursor) << c.tool;
  EXPECT_EQ(vector_tool_cursor("select", {}, "duplicate"), "duplicate") << "the gesture's word first";
}

TEST(VectorCursor, the_pen_shows_where_a_click_closes_and_alt_over_a_handle) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  v.setActiveTool("path");
  v.mouseMoved({20, 60});
  EXPECT_EQ(v.canvasCursor(), "pen");
  v.pointerDown({20, 60});
  v.pointerUp({20, 60});
  // A smooth anchor: its outgoing handle at (140, 80).
  v.pointerDown({120, 70});
  v.pointerDragged({130, 75});
  v.pointerDragged({140, 80});
  v.pointerUp({140, 80});
  v.mouseMoved({22, 58});
  EXPECT_EQ(v.canvasCursor(), "pen-close") << "within 6 view points of the first anchor";
  v.mouseMoved({30, 58});
  EXPECT_EQ(v.canvasCursor(), "pen");
  v.mouseMoved({141, 81}, false, true);
  EXPECT_EQ(v.canvasCursor(), "edit-anchor");
  v.mouseMoved({141, 81});
  EXPECT_EQ(v.canvasCursor(), "pen") << "without Alt the press adds an anchor";
}

TEST(VectorCursor, alt_over_an_object_duplicates_and_a_moving_drag_with_alt_too) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  v.setActiveTool("select");
  v.mouseMoved({70, 30}, false, true);
  EXPECT_EQ(v.canvasCursor(), "duplicate");
  v.mouseMoved({150, 80}, false, true);
  EXPECT_EQ(v.canvasCursor(), "select-option") << "over empty canvas";
  v.mouseMoved({70, 30}, true);
  EXPECT_EQ(v.canvasCursor(), "select-shift");
  ASSERT_TRUE(v.pointerDown({70, 30}));
  v.pointerDragged({71, 30}, false, true);
  v.pointerDragged({80, 40}, false, true);
  EXPECT_EQ(v.canvasCursor(), "duplicate") << "the release leaves copies";
  v.pointerDragged({82, 40});
  EXPECT_EQ(v.canvasCursor(), "select");
  v.pointerUp({82, 40});
  // Ctrl held swaps in direct selection, and its cursor with it.
  v.vectorModifiersChanged(false, true, false);
  v.mouseMoved({150, 80}, false, false, true);
  EXPECT_EQ(v.canvasCursor(), "direct-select");
  v.vectorModifiersChanged(false, false, false);
  v.mouseMoved({150, 80});
  EXPECT_EQ(v.canvasCursor(), "select");
}

TEST(MeasureTool, its_ends_snap_to_anchors_within_8_view_points) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  v.setActiveTool("measure");
  ASSERT_TRUE(v.pointerDown({55, 25}));
  const std::shared_ptr<CanvasTool> tool = v.tool();
  const auto& measure = static_cast<const MeasureTool&>(*tool);
  EXPECT_EQ(measure.start().x, 50);
  EXPECT_EQ(measure.start().y, 20) << "the rect's corner, 7.1 view points away";
  v.pointerDragged({150, 90}, true);
  EXPECT_NEAR(measure.end().x - measure.start().x, measure.end().y - measure.start().y, 1e-9)
      << "away from anchors Shift keeps 45 degrees";
  v.pointerUp({96, 45}, true);
  EXPECT_EQ(measure.end().x, 90) << "an anchor wins over the 45 degree steps";
  EXPECT_EQ(measure.end().y, 50);
}

TEST(PivotSnap, the_selection_box_points_take_the_pivot_only_when_strictly_nearer) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  WexoPoint at;
  EXPECT_FALSE(v.pivotSnapWorld({50, 20}, &at)) << "nothing selected";
  v.setActiveTool("select");
  v.pointerDown({70, 30});
  v.pointerUp({70, 30});
  ASSERT_EQ(v.selection().size(), 1u);
  ASSERT_TRUE(v.pivotSnapWorld({72, 33}, &at));
  EXPECT_EQ(at.x, 70) << "the box's centre";
  EXPECT_EQ(at.y, 35);
  ASSERT_TRUE(v.pivotSnapWorld({51, 21}, &at));
  EXPECT_EQ(at.x, 50) << "the corner is an anchor and the box's point alike";
  EXPECT_FALSE(v.pivotSnapWorld({150, 90}, &at));
}

}  // namespace skiabridge

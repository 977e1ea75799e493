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
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/canvas-tools/vector_cursor.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "vector-engine/scene/scene.h"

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
  // The view point of a world point, moved by (dx, dy) view points.
  WexoPoint at(double x, double y, double dx = 0, double dy = 0) const {
    const cairo_matrix_t m = view->cameraMatrix();
    const double s = view->backingScale();
    return {(m.xx * x + m.xy * y + m.x0) / s + dx, (m.yx * x + m.yy * y + m.y0) / s + dy};
  }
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

TEST(VectorCursor, the_cage_shows_resize_and_rotate_cursors_where_its_press_takes_them) {
  Canvas c(kPage);
  WexoSkiaView& v = *c.view;
  v.setActiveTool("select");
  v.selectionHost().setSelectedIds({find_by_id_attribute(c.model.masterScene()->root, "r")->id}, false);
  struct Case {
    WexoPoint at;
    bool shift, alt;
    const char* cursor;
  };
  // The rect's cage runs from (50, 20) to (90, 50); rotate zones lie
  // outside its corners, 6.5 to 14 view points away; the centre grip
  // reaches 5.5 view points from (70, 35) and takes no keys.
  const Case cases[] = {
      {c.at(50, 20), false, false, "resize-nwse"},     {c.at(90, 50), false, false, "resize-nwse"},
      {c.at(90, 20), false, false, "resize-nesw"},     {c.at(50, 50), false, false, "resize-nesw"},
      {c.at(70, 20), false, false, "resize-ns"},       {c.at(70, 50), false, false, "resize-ns"},
      {c.at(50, 35), false, false, "resize-ew"},       {c.at(90, 35), false, false, "resize-ew"},
      {c.at(50, 20, -7, -7), false, false, "rotate"},  {c.at(90, 50, 8, 6), false, false, "rotate"},
      {c.at(50, 20, -12, -12), false, false, "select"}, {c.at(50, 20), true, false, "resize-nwse"},
      {c.at(50, 20), false, true, "resize-nwse"},      {c.at(70, 35), false, false, "move"},
      {c.at(70, 35, 5, -5), false, false, "move"},     {c.at(70, 35, 6, 0), false, false, "select"},
      {c.at(70, 35), true, false, "select-shift"},     {c.at(70, 35), false, true, "duplicate"},
      {c.at(30, 80), false, false, "select"},
  };
  for (const Case& k : cases) {
    v.mouseMoved(k.at, k.shift, k.alt);
    EXPECT_EQ(v.canvasCursor(), k.cursor) << k.at.x << "," << k.at.y << (k.shift ? " shift" : "")
                                          << (k.alt ? " alt" : "");
  }
  v.setActiveTool("directselect");
  v.mouseMoved(c.at(50, 20));
  EXPECT_EQ(v.canvasCursor(), "direct-select") << "direct selection has no cage";
}

TEST(VectorCursor, the_pivot_shows_a_crosshair_and_the_path_edit_move_grip_the_move_cursor) {
  Canvas c("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
           "<g id='layer1'><rect id='r' x='50' y='20' width='40' height='30' fill='#0a0'/>"
           "<path id='p' d='M 120 20 L 180 20 L 180 60 Z' fill='none' stroke='#000'/></g></svg>");
  WexoSkiaView& v = *c.view;
  v.setActiveTool("xrotate");
  v.mouseMoved(c.at(70, 35));
  EXPECT_EQ(v.canvasCursor(), "rotate-tool") << "nothing selected: no pivot";
  v.selectionHost().setSelectedIds({find_by_id_attribute(c.model.masterScene()->root, "r")->id}, false);
  v.mouseMoved(c.at(70, 35));
  EXPECT_EQ(v.canvasCursor(), "crosshair") << "on the pivot, the box's centre";
  v.mouseMoved(c.at(70, 35, 8.5, 0));
  EXPECT_EQ(v.canvasCursor(), "crosshair") << "within 9 view points";
  v.mouseMoved(c.at(70, 35, 9.5, 0));
  EXPECT_EQ(v.canvasCursor(), "rotate-tool");
  v.mouseMoved(c.at(70, 35), false, true);
  EXPECT_EQ(v.canvasCursor(), "rotate-tool") << "Alt places the pivot anywhere";
  // A pivot put elsewhere takes the crosshair with it.
  ASSERT_TRUE(v.pointerDown(c.at(20, 80), false, true));
  v.pointerUp(c.at(20, 80), false, true);
  v.mouseMoved(c.at(20, 80));
  EXPECT_EQ(v.canvasCursor(), "crosshair");
  v.mouseMoved(c.at(70, 35));
  EXPECT_EQ(v.canvasCursor(), "rotate-tool");

  v.setActiveTool("directselect");
  const svgscene::Node* found = find_by_id_attribute(c.model.masterScene()->root, "p");
  ASSERT_TRUE(found);
  const std::uint64_t path = found->id;
  ASSERT_TRUE(v.toolAs<SelectTool>()->pathEditGesture().enterOn(path));
  // The move grip sits at the centre of the path's box, (150, 40).
  v.mouseMoved(c.at(150, 40));
  EXPECT_EQ(v.canvasCursor(), "move");
  v.mouseMoved(c.at(150, 40), true);
  EXPECT_EQ(v.canvasCursor(), "direct-select-shift") << "Shift adds to the selection instead";
  v.mouseMoved(c.at(150, 40, 8, 0));
  EXPECT_EQ(v.canvasCursor(), "direct-select") << "7 view points reach the grip";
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
  EXPECT_FALSE(v.selectionHost().pivotSnap({50, 20}, &at)) << "nothing selected";
  v.setActiveTool("select");
  v.pointerDown({70, 30});
  v.pointerUp({70, 30});
  ASSERT_EQ(v.selection().size(), 1u);
  ASSERT_TRUE(v.selectionHost().pivotSnap({72, 33}, &at));
  EXPECT_EQ(at.x, 70) << "the box's centre";
  EXPECT_EQ(at.y, 35);
  ASSERT_TRUE(v.selectionHost().pivotSnap({51, 21}, &at));
  EXPECT_EQ(at.x, 50) << "the corner is an anchor and the box's point alike";
  EXPECT_FALSE(v.selectionHost().pivotSnap({150, 90}, &at));
}

}  // namespace skiabridge

// Path edit on a canvas with a master: the direct-selection press enters
// it and grabs the anchor under the pointer or the whole path, the drags
// land as one undo step each, and a click on empty canvas leaves.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/canvas-tools/tool_catalogue.h"
#include "SkiaBridge/canvas-tools/vector_keys.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/class_tokens.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace skiabridge {

namespace {

const char* kArt =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'>"
    "<path data-wexo-nid='1' id='p' d='M 10 10 L 60 10 L 60 60' fill='none' stroke='#000' stroke-width='2'/>"
    "<g transform='translate(100 0)'><path data-wexo-nid='2' id='q' d='M 10 10 L 40 10' fill='none' "
    "stroke='#000'/></g>"
    "<rect data-wexo-nid='3' id='r' x='150' y='60' width='20' height='20' fill='#00f'/></g></svg>";

// A brush stroke along a straight spine, stamped with a 10 × 10 square.
const char* kStroke =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'>"
    "<g id='s' data-wexo-nid='5' class='wexo-brush-stroke' opacity='0.5' data-wexo-brush-spine='M 20 50 L 120 50' "
    "data-wexo-brush-id='sq' data-wexo-brush-def='{&quot;h&quot;:10,&quot;markup&quot;:&quot;&lt;rect "
    "width=\\&quot;10\\&quot; height=\\&quot;10\\&quot; fill=\\&quot;#f00\\&quot;/&gt;&quot;,"
    "&quot;w&quot;:10,&quot;x&quot;:0,&quot;y&quot;:0}'>"
    "<g><rect width='10' height='10' fill='#f00' transform='translate(20 45)'/></g></g></g></svg>";

struct PathCanvas {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  explicit PathCanvas(const char* art = kArt) {
    model.loadMasterSVG(art);
    view->setMasterModel(&model);
    view->setFitZoom(1);
    view->setActiveTool("directselect");
    platform::drain_main_queue();
  }
  ~PathCanvas() { view->setMasterModel(nullptr); }
  std::string d(const char* id) const {
    return svgscene::find_element_by_id(model.masterScene()->root, id)->attr("d");
  }
  void gesture(std::vector<WexoPoint> points, bool shift = false, bool alt = false) {
    view->pointerDown(points.front(), shift, alt, false, 1);
    for (std::size_t i = 1; i < points.size(); ++i) view->pointerDragged(points[i], shift, alt, false);
    view->pointerUp(points.back(), shift, alt, false);
  }
};

}  // namespace

TEST(PathEditCanvas, a_press_on_an_anchor_enters_and_drags_that_anchor) {
  PathCanvas c;
  WexoSkiaView& v = *c.view;
  const std::string before = c.d("p");
  c.gesture({{60, 10}, {65, 12}, {70, 20}});
  EXPECT_TRUE(v.pathEditState().active);
  EXPECT_EQ(v.pathEditState().selectedCount, 1);
  EXPECT_TRUE(v.rasterPaths().divuzPathEditHasSelectedPoints());
  EXPECT_EQ(c.d("p"), "M10,10L70,20L60,60");
  EXPECT_EQ(c.model.undoLabel(), "Move path point");
  EXPECT_TRUE(v.selection().empty()) << "path edit shows anchors, not objects";
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(c.d("p"), before);
}

TEST(PathEditCanvas, a_press_on_the_path_drags_it_whole_and_empty_canvas_leaves) {
  PathCanvas c;
  WexoSkiaView& v = *c.view;
  c.gesture({{35, 10}, {40, 14}, {45, 20}});
  EXPECT_EQ(c.model.undoLabel(), "Move path");
  EXPECT_EQ(c.d("p"), "M20,20L70,20L70,70");
  EXPECT_EQ(v.pathEditState().selectedCount, 3);

  // Shift adds another path as a companion; an anchor drag moves both.
  c.gesture({{125, 10}}, true);
  EXPECT_EQ(v.pathEditState().selectedCount, 5);
  c.gesture({{70, 20}, {72, 21}, {75, 25}});
  EXPECT_EQ(c.d("p"), "M25,25L75,25L75,75") << "a plain press inside the selection drags it all";
  EXPECT_EQ(c.d("q"), "M15,15L45,15");

  // A click on empty canvas leaves without selecting.
  c.gesture({{190, 5}});
  EXPECT_FALSE(v.pathEditState().active);
  EXPECT_TRUE(v.selection().empty());
  EXPECT_FALSE(v.rasterPaths().divuzPathEditHasSelectedPoints());
}

TEST(PathEditCanvas, a_click_on_the_edited_outline_adds_an_anchor_and_a_drag_from_it_moves_the_path) {
  PathCanvas c;
  WexoSkiaView& v = *c.view;
  const std::string before = c.d("p");
  c.gesture({{35, 10}});
  ASSERT_TRUE(v.pathEditState().active);
  EXPECT_EQ(c.d("p"), before) << "the click that enters path edit changes nothing";

  // A drag from the outline, 4 view points off it, moves the whole path, adding nothing.
  c.gesture({{30, 14}, {35, 18}, {40, 24}});
  EXPECT_EQ(c.model.undoLabel(), "Move path");
  EXPECT_EQ(c.d("p"), "M20,20L70,20L70,70");

  // A click there splits the segment at its middle.
  c.gesture({{40, 24}});
  EXPECT_EQ(c.model.undoLabel(), "Clone path node(s)");
  EXPECT_EQ(c.d("p"), "M20,20L45,20L70,20L70,70");
  EXPECT_TRUE(v.pathEditState().active);

  // With Shift a click on the outline, away from the anchors, adds nothing.
  c.gesture({{58, 24}}, true);
  EXPECT_EQ(c.d("p"), "M20,20L45,20L70,20L70,70");

  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(c.d("p"), "M20,20L70,20L70,70");
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(c.d("p"), before);
}

TEST(PathEditCanvas, a_brush_stroke_edits_its_spine_and_each_commit_stamps_it_anew) {
  PathCanvas c(kStroke);
  WexoSkiaView& v = *c.view;
  const svgscene::Node* before = svgscene::find_element_by_id(c.model.masterScene()->root, "s");
  ASSERT_NE(before, nullptr);
  const std::size_t stamps = before->children.size();

  // A press on a stamp edits the spine, grabbing the spine's anchor under
  // it; a click changes nothing.
  c.gesture({{25, 50}});
  ASSERT_TRUE(v.pathEditState().active);
  EXPECT_EQ(v.pathEditState().selectedCount, 1);
  EXPECT_EQ(svgscene::find_element_by_id(c.model.masterScene()->root, "s")->attr("data-wexo-brush-spine"),
            "M 20 50 L 120 50");

  // Dragging the end anchor restamps the stroke in one step, in the group's
  // place, keeping its id and its own attributes.
  c.gesture({{120, 50}, {120, 60}, {120, 80}});
  EXPECT_EQ(c.model.undoLabel(), "Move path point");
  const svgscene::Node* after = svgscene::find_element_by_id(c.model.masterScene()->root, "s");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->attr("data-wexo-brush-spine"), "M20,50L120,80");
  EXPECT_EQ(after->attr("data-wexo-brush-id"), "sq");
  EXPECT_EQ(after->attr("opacity"), "0.5");
  EXPECT_TRUE(svgscene::has_class(*after, "wexo-brush-stroke"));
  EXPECT_GE(after->children.size(), stamps);
  EXPECT_EQ(svgscene::find_element_by_id(c.model.masterScene()->root, "layer1")->children.size(), 1u)
      << "the old group went in the same step";

  // A double click on a stamp, off the anchors and the move grip, adds an
  // anchor in the middle of the spine.
  v.pointerDown({45, 57.5}, false, false, false, 1);
  v.pointerUp({45, 57.5});
  v.pointerDown({45, 57.5}, false, false, false, 2);
  v.pointerUp({45, 57.5});
  EXPECT_EQ(c.model.undoLabel(), "Clone path node(s)");
  after = svgscene::find_element_by_id(c.model.masterScene()->root, "s");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->attr("data-wexo-brush-spine"), "M20,50L70,65L120,80");

  // Leaving reselects the stroke group; undo brings the old spine back.
  v.setActiveTool("select");
  EXPECT_FALSE(v.pathEditState().active);
  ASSERT_EQ(v.selection().size(), 1u);
  EXPECT_EQ(v.selection().front(), after->id);
  ASSERT_TRUE(c.model.undo());
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(svgscene::find_element_by_id(c.model.masterScene()->root, "s")->attr("data-wexo-brush-spine"),
            "M 20 50 L 120 50");
}

TEST(PathEditCanvas, arrows_nudge_the_selected_anchors_and_return_leaves_reselecting) {
  PathCanvas c;
  WexoSkiaView& v = *c.view;
  c.gesture({{60, 60}});
  ASSERT_EQ(v.pathEditState().selectedCount, 1);
  VectorKeyEvent right;
  right.code = VectorKeyCode::right;
  ASSERT_TRUE(v.vectorCommands().vectorKeyDown(right));
  EXPECT_EQ(c.d("p"), "M10,10L60,10L61,60");
  EXPECT_EQ(c.model.undoLabel(), "Move path point");
  right.shift = true;
  ASSERT_TRUE(v.vectorCommands().vectorKeyDown(right));
  EXPECT_EQ(c.d("p"), "M10,10L60,10L71,60");
  // Delete takes the selected anchor, not the path.
  VectorKeyEvent del;
  del.code = VectorKeyCode::deleteKey;
  ASSERT_TRUE(v.vectorCommands().vectorKeyDown(del));
  EXPECT_EQ(c.d("p"), "M10,10L60,10");
  EXPECT_EQ(c.model.undoLabel(), "Delete node");
  VectorKeyEvent ret;
  ret.code = VectorKeyCode::returnKey;
  ASSERT_TRUE(v.vectorCommands().vectorKeyDown(ret));
  EXPECT_FALSE(v.pathEditState().active);
  ASSERT_EQ(v.selection().size(), 1u);
  EXPECT_EQ(c.model.masterScene()->find(v.selection().front())->attr("id"), "p");
}

// Undo and redo while path edit runs: the session shows the path the scene
// holds, keeps the anchor selected, and its next edit starts from there; a
// path the undo takes away ends path edit.
TEST(PathEditCanvas, the_session_follows_undo_and_redo) {
  PathCanvas c;
  WexoSkiaView& v = *c.view;
  // Edit > Undo and Redo reach the document as the window controller hands them on.
  v.onDocumentUndo = [&] { c.model.undo(); };
  v.onDocumentRedo = [&] { c.model.redo(); };
  c.gesture({{60, 10}, {65, 12}, {70, 20}});
  ASSERT_EQ(c.d("p"), "M10,10L70,20L60,60");
  v.editCommands().undo();
  platform::drain_main_queue();
  ASSERT_TRUE(v.pathEditState().active);
  EXPECT_EQ(v.pathEditState().selectedCount, 1);
  VectorKeyEvent right;
  right.code = VectorKeyCode::right;
  ASSERT_TRUE(v.vectorCommands().vectorKeyDown(right));
  EXPECT_EQ(c.d("p"), "M10,10L61,10L60,60") << "the nudge starts from the path undo gave back";
  v.editCommands().undo();
  v.editCommands().redo();
  platform::drain_main_queue();
  ASSERT_TRUE(v.vectorCommands().vectorKeyDown(right));
  EXPECT_EQ(c.d("p"), "M10,10L62,10L60,60") << "and from the one redo gave back";

  // The edited path taken away by a step from elsewhere: path edit ends,
  // and the undo that brings the path back starts none by itself.
  svgscene::Scene& scene = *c.model.masterScene();
  const std::uint64_t p = svgscene::find_element_by_id(scene.root, "p")->id;
  svgscene::Transaction tx = scene.begin("Delete Elements");
  ASSERT_TRUE(tx.remove(p));
  scene.commit(tx);
  platform::drain_main_queue();
  EXPECT_FALSE(v.pathEditState().active);
  ASSERT_TRUE(c.model.undo());
  platform::drain_main_queue();
  EXPECT_FALSE(v.pathEditState().active);
}

TEST(PathEditCanvas, the_frame_shows_anchors_with_the_selected_one_filled) {
  PathCanvas c;
  WexoSkiaView& v = *c.view;
  c.gesture({{60, 60}});
  ASSERT_TRUE(v.pathEditState().active);
  v.renderNow();
  cairo_surface_t* frame = v.presentedFrame();
  ASSERT_NE(frame, nullptr);
  const double b = v.backingScale();
  const auto at = [&](double x, double y) {
    return testing::frame_pixel(frame, static_cast<int>(x * b), static_cast<int>(y * b)) & 0xFFFFFFu;
  };
  EXPECT_EQ(at(60, 60), 0x4F80FFu) << "the pressed anchor is selected";
  EXPECT_EQ(at(10, 10), 0xFFFFFFu) << "the others are white inside";
  EXPECT_EQ(at(60, 10), 0xFFFFFFu);
}

TEST(PathEditCanvas, the_selection_tool_leaves_path_edit_reselecting) {
  PathCanvas c;
  WexoSkiaView& v = *c.view;
  c.gesture({{10, 10}});
  ASSERT_TRUE(v.pathEditState().active);
  v.setActiveTool("select");
  EXPECT_FALSE(v.pathEditState().active);
  ASSERT_EQ(v.selection().size(), 1u) << "leaving reselects the edited path";
  EXPECT_EQ(c.model.masterScene()->find(v.selection().front())->attr("id"), "p");
  v.setActiveTool("directselect");
  EXPECT_FALSE(v.pathEditState().active) << "coming back starts no session by itself";
}

}  // namespace skiabridge

namespace skiabridge {

TEST(AnchorTools, clicks_add_delete_and_convert_anchors_one_step_each) {
  struct Case {
    const char* tool;
    bool alt;
    WexoPoint at;
    const char* label;
    const char* d;
  };
  const Case cases[] = {
      {"addanchor", false, {35, 10}, "Clone path node(s)", "M10,10L35,10L60,10L60,60"},
      {"delanchor", false, {60, 10}, "Delete node", "M10,10L60,60"},
      {"delanchor", true, {60, 35}, "Clone path node(s)", "M10,10L60,10L60,35L60,60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + (c.alt ? " with Alt" : ""));
    PathCanvas canvas;
    WexoSkiaView& v = *canvas.view;
    ASSERT_TRUE(canvas_handles_tool(c.tool, false));
    EXPECT_FALSE(canvas_handles_tool(c.tool, true)) << "not on a raster image's paths";
    v.setActiveTool(c.tool);
    canvas.gesture({c.at}, false, c.alt);
    EXPECT_TRUE(v.pathEditState().active);
    EXPECT_EQ(canvas.model.undoLabel(), c.label);
    EXPECT_EQ(canvas.d("p"), c.d);
    ASSERT_TRUE(canvas.model.undo());
    EXPECT_EQ(canvas.d("p"), "M 10 10 L 60 10 L 60 60");
  }
}

TEST(AnchorTools, convert_pulls_a_smooth_anchors_handles_in) {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  model.loadMasterSVG("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
                      "<path id='c' d='M 10 50 C 10 20 40 20 50 20 C 60 20 90 20 90 50' fill='none' stroke='#000'/>"
                      "</svg>");
  view->setMasterModel(&model);
  view->setFitZoom(1);
  view->setActiveTool("convertanchor");
  view->pointerDown({50, 20}, false, false, false, 1);
  view->pointerUp({50, 20}, false, false, false);
  EXPECT_EQ(model.undoLabel(), "Convert Anchor Point");
  const std::string d = svgscene::find_element_by_id(model.masterScene()->root, "c")->attr("d");
  EXPECT_NE(d.find("50,20 50,20"), std::string::npos) << d;
  view->setMasterModel(nullptr);
}

}  // namespace skiabridge

namespace skiabridge {

// The Path rows' entries on the gesture: Smooth and Join on the selected
// anchors, Reorient Path on a closed subpath, each one undo step; the
// report names the segment Reorient Path would start at.
TEST(PathEditCanvas, smooth_join_and_reorient_act_on_the_selected_anchors) {
  PathCanvas c;
  WexoSkiaView& v = *c.view;
  c.gesture({{60, 10}});
  ASSERT_TRUE(v.pathEditState().active);
  PathEditGesture* edit = v.toolAs<CanvasTool>()->pathEditing();
  ASSERT_NE(edit, nullptr);
  PathEditSession& s = edit->session();

  s.peSelected = {0, 1};
  EXPECT_FALSE(edit->canJoin()) << "an inner anchor is no end";
  EXPECT_FALSE(edit->join());
  EXPECT_LT(v.pathEditState().reorientTargetSeg, 0) << "an open path has nothing to reorient";
  EXPECT_FALSE(edit->reorient());
  s.peSelected = {1};
  ASSERT_TRUE(edit->smooth());
  EXPECT_EQ(c.model.undoLabel(), "Smooth");
  EXPECT_NE(c.d("p").find('C'), std::string::npos) << c.d("p");

  s.peSelected = {0, 2};
  ASSERT_TRUE(edit->canJoin());
  const std::string open = c.d("p");
  ASSERT_TRUE(edit->join());
  EXPECT_EQ(c.model.undoLabel(), "Join Paths");
  EXPECT_NE(c.d("p").find_first_of("Zz"), std::string::npos) << c.d("p");

  s.peSelected = {1};
  ASSERT_GE(v.pathEditState().reorientTargetSeg, 0);
  const std::string closed = c.d("p");
  ASSERT_TRUE(edit->reorient());
  EXPECT_EQ(c.model.undoLabel(), "Reorient path");
  EXPECT_NE(c.d("p"), closed);
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(c.d("p"), closed);
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(c.d("p"), open);
}

// A Select row while points are edited: the edited path is the reference,
// and the selection it finds ends the editing.
TEST(PathEditCanvas, select_by_criterion_takes_the_edited_path_as_its_reference) {
  PathCanvas c(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Layer 1</title>"
      "<path data-wexo-nid='1' id='p' d='M 10 10 L 60 10 L 60 60' fill='none' stroke='#000'/>"
      "<path data-wexo-nid='2' id='q' d='M 110 10 L 140 10' fill='none' stroke='#000'/>"
      "<path data-wexo-nid='3' id='r' d='M 110 60 L 140 60' fill='none' stroke='#f00'/></g></svg>");
  WexoSkiaView& v = *c.view;
  c.gesture({{60, 10}});
  ASSERT_TRUE(v.pathEditState().active);
  ASSERT_TRUE(v.selection().empty());
  EXPECT_EQ(v.selectionHost().selectByCriterion("stroke"), 2) << "both black strokes";
  EXPECT_FALSE(v.pathEditState().active);
  EXPECT_EQ(v.selection().size(), 2u);
  // Outside point editing an empty selection is still no reference.
  v.selectionHost().deselectAllSelection();
  EXPECT_EQ(v.selectionHost().selectByCriterion("stroke"), -1);
}

}  // namespace skiabridge

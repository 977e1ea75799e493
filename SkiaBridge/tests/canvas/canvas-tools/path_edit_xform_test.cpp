// The transform tools on the selected anchors of a path edit: each anchor
// carries the handles touching it, closes follow their subpath's start,
// one undo step covers the edited path and its companions, and the session
// goes on across the tools that edit points.
#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/path_edit_session.h"
#include "SkiaBridge/canvas-tools/vector_keys.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Tokenizes the data, applies the matrix to the selected anchors and prints the result. The matrix
// works in the path's own coordinates, and the indices count commands, closes included.
std::string xform(const char* d, std::vector<std::int32_t> selected, const svgscene::Mat3& m) {
  return pe_print_path_data(pe_transform_selected(svgscene::tokenize_path_cmds(d), selected, m));
}

}  // namespace

// Checks which points move along with a selected anchor, on plain path data without a scene or a
// session.
TEST(PathPointsTransform, anchors_carry_the_handles_touching_them) {
  struct Case {
    const char* what;
    const char* d;
    std::vector<std::int32_t> selected;
    const char* expected;
  };
  const svgscene::Mat3 shift = svgscene::Mat3::translate(1, 2);
  // In the second case the anchor (10, 10) goes to (11, 12), its own second control point from (5,
  // 10) to (6, 12), and the next curve's first from (15, 10) to (16, 12). An S command holds just
  // the control point of its own end, so it stays when the anchor before it moves. In the closed
  // path command 3 lies on the start, so command 0 moves too and takes its curve's first control
  // point from (1, 0) to (2, 2).
  const Case cases[] = {
      {"a line anchor", "M 0 0 L 10 0 L 10 10", {1}, "M 0 0 L 11 2 L 10 10"},
      {"its own second and the next first control point", "M 0 0 C 0 5 5 10 10 10 C 15 10 20 5 20 0", {1},
       "M 0 0 C 0 5 6 12 11 12 C 16 12 20 5 20 0"},
      {"an S segment's control point stays", "M 0 0 C 0 5 5 10 10 10 S 20 5 20 0", {1},
       "M 0 0 C 0 5 6 12 11 12 S 20 5 20 0"},
      {"the last anchor before a close moves the start and the handle after it",
       "M 0 0 C 1 0 9 0 10 0 L 10 10 L 0 0 Z", {3}, "M 1 2 C 2 2 9 0 10 0 L 10 10 L 1 2 Z"},
      {"closes and indices beyond the list are skipped", "M 0 0 L 10 0 Z", {-1, 2, 9}, "M 0 0 L 10 0 Z"},
      {"nothing selected", "M 0 0 L 10 0", {}, "M 0 0 L 10 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(xform(c.d, c.selected, shift), c.expected);
  }
  // The matrix maps the anchor itself, not only by an offset.
  EXPECT_EQ(xform("M 0 0 L 10 4", {1}, svgscene::Mat3::scale(2, 3)), "M 0 0 L 20 12");
}

TEST(PathPointsTransform, the_absolute_form_keeps_one_command_per_segment) {
  // h and v become L and the relative c becomes an absolute C, one command for one. The selection
  // therefore needs no translation: index 2 is still the anchor at (15, 15).
  const std::vector<RawSeg> abs = pe_absolute_form(svgscene::tokenize_path_cmds("m 10 10 h 5 v 5 c 1 0 2 0 3 3 z"));
  EXPECT_EQ(pe_print_path_data(abs), "M 10 10 L 15 10 L 15 15 C 16 15 17 15 18 18 z");
  // A relative anchor moved from the absolute form lands where the matrix says.
  EXPECT_EQ(pe_print_path_data(pe_transform_selected(abs, {2}, svgscene::Mat3::translate(0, 5))),
            "M 10 10 L 15 10 L 15 20 C 16 20 17 15 18 18 z");
  // No commands in, none out.
  EXPECT_TRUE(pe_absolute_form({}).empty());
}

namespace {

// The layer holds p, then q inside a group shifted by 100, so that q runs from (110, 10) to (140,
// 10) in the world, and a rect. The different matrices of p and q show whether an edit was mapped
// through the right one.
const char* kArt =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'>"
    "<path data-wexo-nid='1' id='p' d='M 10 10 L 60 10 L 60 60' fill='none' stroke='#000' stroke-width='2'/>"
    "<g transform='translate(100 0)'><path data-wexo-nid='2' id='q' d='M 10 10 L 40 10' fill='none' "
    "stroke='#000'/></g>"
    "<rect data-wexo-nid='3' id='r' x='150' y='60' width='20' height='20' fill='#00f'/></g></svg>";

// The same p and rect as direct children of the root, with no layer and no q.
const char* kLoose =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
    "<path data-wexo-nid='1' id='p' d='M 10 10 L 60 10 L 60 60' fill='none' stroke='#000' stroke-width='2'/>"
    "<rect data-wexo-nid='3' id='r' x='150' y='60' width='20' height='20' fill='#00f'/></svg>";

// A view on a loaded document, driven with pointer events as a user would. The model and the host
// are declared before the view, so they outlive it when the members are destroyed.
struct PointsCanvas {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  explicit PointsCanvas(const char* art = kArt) {
    model.loadMasterSVG(art);
    view->setMasterModel(&model);
    // At zoom 1 the view points given to the pointer calls are the document's own units, so the
    // tests can press on an anchor by its world position.
    view->setFitZoom(1);
    view->setActiveTool("directselect");
    // Runs what the setup put on the main queue, so that no leftover work falls into the middle of
    // a gesture.
    platform::drain_main_queue();
  }
  // The view holds a pointer to the model; it is taken away before the members go.
  ~PointsCanvas() { view->setMasterModel(nullptr); }
  // The element must exist: its lookup is dereferenced unchecked.
  std::string d(const char* id) const {
    return svgscene::find_element_by_id(model.masterScene()->root, id)->attr("d");
  }
  // Press at the first point, drag through the others, release at the last. A single point is a
  // click, and the list must not be empty. The modifiers stay the same throughout.
  void gesture(std::vector<WexoPoint> points, bool shift = false, bool alt = false) {
    view->pointerDown(points.front(), shift, alt, false, 1);
    for (std::size_t i = 1; i < points.size(); ++i) view->pointerDragged(points[i], shift, alt, false);
    view->pointerUp(points.back(), shift, alt, false);
  }
  // Two anchors of p and one of its companion q, (60, 10), (60, 60) and
  // (110, 10) in the world: their box's centre is (85, 35).
  void selectThree() {
    // The click opens p for editing, the Shift click on q's line adds q as a companion, and the
    // marquee from (120, 75) to (50, 0) then replaces the selection. It leaves out p's (10, 10)
    // and q's (140, 10).
    gesture({{10, 10}});
    gesture({{125, 10}}, true);
    gesture({{120, 75}, {90, 40}, {50, 0}});
  }
};

}  // namespace

// The pivot is (85, 35). The press lies (50, 25) from it and the release (100, 50), so both
// factors are 2. The anchor (60, 10) goes to (85 - 50, 35 - 50) = (35, -15) and (60, 60) goes to
// (35, 85).
TEST(PathPointsTransform, a_scale_drag_moves_the_anchors_of_both_paths_in_one_step) {
  PointsCanvas c;
  WexoSkiaView& v = *c.view;
  c.selectThree();
  ASSERT_EQ(v.pathEditState().selectedCount, 3);
  // The state before the drag, to tell a preview from a committed step and to compare after the
  // undo.
  const std::string p0 = c.d("p"), q0 = c.d("q"), label = c.model.undoLabel();
  v.setActiveTool("xscale");
  ASSERT_TRUE(v.pathEditState().active) << "the transform tool goes on with the session";
  EXPECT_EQ(v.pathEditState().selectedCount, 3);

  v.pointerDown({135, 60}, false, false, false, 1);
  v.pointerDragged({160, 72}, false, false, false);
  v.pointerDragged({185, 85}, false, false, false);
  EXPECT_EQ(c.d("p"), "M 10 10 L 35 -15 L 35 85") << "the drag previews in the scene";
  EXPECT_EQ(c.model.undoLabel(), label) << "no step before the release";
  v.pointerUp({185, 85}, false, false, false);

  EXPECT_EQ(c.model.undoLabel(), "Scale points");
  // The same numbers as in the preview, now in the compact form that a commit writes.
  EXPECT_EQ(c.d("p"), "M10,10L35,-15L35,85");
  // In the world q's anchor goes from (110, 10) to (135, -15); less the group's 100 that is (35,
  // -15) in its own coordinates.
  EXPECT_EQ(c.d("q"), "M35,-15L40,10") << "the companion maps through its own group";
  EXPECT_EQ(v.pathEditState().selectedCount, 3) << "the same anchors stay selected";
  // While points are edited the object selection stays empty, so the tools cannot take the whole
  // path as well.
  EXPECT_TRUE(v.selection().empty());
  const std::string p1 = c.d("p"), q1 = c.d("q");
  // A single undo must bring back both paths; two steps would leave one of them changed.
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(c.d("p"), p0);
  EXPECT_EQ(c.d("q"), q0);
  ASSERT_TRUE(c.model.redo());
  EXPECT_EQ(c.d("p"), p1);
  EXPECT_EQ(c.d("q"), q1);
}

// Three gestures that end without a change. Besides the path, the undo label must stay the same
// and the three anchors selected.
TEST(PathPointsTransform, releases_that_make_no_step) {
  struct Case {
    const char* what;
    const char* tool;
    bool alt;
    std::vector<WexoPoint> drag;
  };
  // The first drag covers about 0.7 pixels. The third goes well past the threshold but ends on its
  // press point, so its factors are 1 again.
  const Case cases[] = {
      {"under the two pixel threshold", "xrotate", false, {{135, 60}, {135.5, 60.5}}},
      {"an Alt press places the pivot", "xrotate", true, {{135, 60}, {150, 80}}},
      {"a scale back to where it began", "xscale", false, {{135, 60}, {170, 80}, {135, 60}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PointsCanvas c;
    WexoSkiaView& v = *c.view;
    c.selectThree();
    const std::string p0 = c.d("p"), label = c.model.undoLabel();
    v.setActiveTool(k.tool);
    c.gesture(k.drag, false, k.alt);
    EXPECT_EQ(c.d("p"), p0);
    EXPECT_EQ(c.model.undoLabel(), label);
    EXPECT_EQ(v.pathEditState().selectedCount, 3);
  }
}

TEST(PathPointsTransform, a_rotation_keeps_the_session_and_another_tool_drops_the_preview) {
  PointsCanvas c;
  WexoSkiaView& v = *c.view;
  // A click on p's last anchor enters the path with that anchor selected; the Shift click below
  // adds the middle one.
  c.gesture({{60, 60}});
  ASSERT_EQ(v.pathEditState().selectedCount, 1);
  c.gesture({{60, 10}}, true);
  ASSERT_EQ(v.pathEditState().selectedCount, 2);
  // About the centre (60, 35) of the two anchors, a half turn swaps them.
  v.setActiveTool("xrotate");
  // From the right of the pivot to its left by way of points below it, which is a turn of 180
  // degrees. The anchor at (60, 10) lands on (60, 60) and the other way round.
  c.gesture({{90, 35}, {90, 50}, {60, 65}, {30, 35}});
  EXPECT_EQ(c.model.undoLabel(), "Rotate points");
  EXPECT_EQ(c.d("p"), "M10,10L60,60L60,10");

  // Back to direct selection the anchors are still selected.
  v.setActiveTool("directselect");
  EXPECT_TRUE(v.pathEditState().active);
  EXPECT_EQ(v.pathEditState().selectedCount, 2);

  // A shape tool chosen in the middle of a drag rolls the preview back and
  // ends the path edit, reselecting the path.
  v.setActiveTool("xshear");
  const std::string before = c.d("p");
  v.pointerDown({90, 35}, false, false, false, 1);
  v.pointerDragged({120, 60}, false, false, false);
  // The preview must have changed the scene, or the rollback below would prove nothing.
  ASSERT_NE(c.d("p"), before);
  v.setActiveTool("rect");
  // The release reaches a tool that did not see the press; it must neither commit the dropped drag
  // nor draw a shape.
  v.pointerUp({120, 60}, false, false, false);
  EXPECT_EQ(c.d("p"), before);
  EXPECT_EQ(c.model.undoLabel(), "Rotate points");
  EXPECT_FALSE(v.pathEditState().active);
  // Leaving the path edit hands the path back as an ordinary object selection.
  ASSERT_EQ(v.selection().size(), 1u);
  EXPECT_EQ(c.model.masterScene()->find(v.selection().front())->attr("id"), "p");
}

TEST(PathPointsTransform, without_selected_anchors_the_tools_take_objects) {
  PointsCanvas c;
  WexoSkiaView& v = *c.view;
  c.gesture({{10, 10}});
  ASSERT_TRUE(v.pathEditState().active);
  // A click on empty canvas in path edit leaves it: nothing to hand over.
  c.gesture({{190, 5}});
  // With no path edit left to carry on, the scale tool starts in its object mode.
  v.setActiveTool("xscale");
  EXPECT_FALSE(v.pathEditState().active);
  // The same answer asked for through rasterPaths(), which must agree with the view's state.
  EXPECT_FALSE(v.rasterPaths().divuzPathEditHasSelectedPoints());
}

// Renders in the middle of a drag, before anything is committed, and reads the pixels of the
// finished frame.
TEST(PathPointsTransform, the_frame_shows_the_anchors_and_no_ghost_while_points_turn) {
  PointsCanvas c;
  WexoSkiaView& v = *c.view;
  c.selectThree();
  v.setActiveTool("xscale");
  v.pointerDown({135, 60}, false, false, false, 1);
  v.pointerDragged({185, 85}, false, false, false);
  // Draws at once, so that the frame read below includes the last drag.
  v.renderNow();
  cairo_surface_t* frame = v.presentedFrame();
  ASSERT_NE(frame, nullptr);
  const double b = v.backingScale();
  // Frame pixels are device pixels, so a document point is multiplied by the backing scale. The
  // mask drops alpha, and the colours compare as plain RGB.
  const auto at = [&](double x, double y) {
    return testing::frame_pixel(frame, static_cast<int>(x * b), static_cast<int>(y * b)) & 0xFFFFFFu;
  };
  EXPECT_EQ(at(35, 85), 0x4F80FFu) << "the moved anchor is drawn selected where the preview put it";
  EXPECT_EQ(at(10, 10), 0xFFFFFFu) << "an unselected anchor is white inside";
  v.pointerUp({185, 85}, false, false, false);
}

// The session, its companion and the selection have to survive a change between tools that edit
// points, and to end with a tool that does not.
TEST(PathEditTools, switching_between_direct_selection_and_the_anchor_tools_keeps_the_session) {
  PointsCanvas c;
  WexoSkiaView& v = *c.view;
  c.gesture({{10, 10}});
  c.gesture({{125, 10}}, true);
  // One anchor of p from the first click, and both of q's because the Shift click on its line
  // selects that whole path.
  ASSERT_EQ(v.pathEditState().selectedCount, 3);
  v.setActiveTool("addanchor");
  EXPECT_EQ(v.pathEditState().selectedCount, 3) << "the companion came along";
  v.setActiveTool("directselect");
  EXPECT_EQ(v.pathEditState().selectedCount, 3);
  v.setActiveTool("select");
  EXPECT_FALSE(v.pathEditState().active);
  // Leaving reselects the edited path and its companion, two objects.
  EXPECT_EQ(v.selection().size(), 2u);
}

// The press at (160, 70) falls inside the rect. It is converted to a path, entered with its four
// corners selected and moved, all in one gesture.
TEST(PathEditTools, a_direct_selection_press_on_a_shape_converts_it_and_drags_the_path) {
  PointsCanvas c;
  WexoSkiaView& v = *c.view;
  c.gesture({{160, 70}, {165, 72}, {170, 75}});
  ASSERT_TRUE(v.pathEditState().active);
  EXPECT_EQ(v.pathEditState().selectedCount, 4) << "every corner of the rect is selected";
  EXPECT_EQ(c.model.undoLabel(), "Move path");
  const svgscene::Node* r = svgscene::find_element_by_id(c.model.masterScene()->root, "r");
  ASSERT_NE(r, nullptr);
  // The element keeps its id and its fill while its kind changes, so whatever refers to it by id
  // still finds it.
  EXPECT_EQ(r->kind, svgscene::ElementKind::path) << "the rect was turned into a path first";
  EXPECT_EQ(r->attr("fill"), "#00f");
  // The move and the conversion are two steps.
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(c.model.undoLabel(), "Convert to Path");
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(svgscene::find_element_by_id(c.model.masterScene()->root, "r")->kind, svgscene::ElementKind::rect);
}

// Tried on a path and on a rect, with the selection tool active: the first click selects the
// object and the double click opens it for point editing.
TEST(PathEditTools, a_double_click_with_the_selection_tool_starts_path_edit) {
  struct Case {
    WexoPoint at;
    const char* id;
    std::int64_t anchors;
  };
  const Case cases[] = {{{35, 10}, "p", 1}, {{160, 70}, "r", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    // Outside any group, so that the double click has no group to enter.
    PointsCanvas c(kLoose);
    WexoSkiaView& v = *c.view;
    v.setActiveTool("select");
    c.gesture({k.at});
    EXPECT_FALSE(v.pathEditState().active) << "a single click selects";
    // The last argument is the click count; 2 is what makes this press a double click.
    v.pointerDown(k.at, false, false, false, 2);
    v.pointerUp(k.at, false, false, false);
    ASSERT_TRUE(v.pathEditState().active);
    // One anchor is selected on entering, for the rect as well, unlike the direct selection press,
    // which selects all four corners.
    EXPECT_EQ(v.pathEditState().selectedCount, k.anchors);
    EXPECT_TRUE(v.selection().empty());
    // Escape leaves, reselecting the edited path.
    VectorKeyEvent esc;
    esc.code = VectorKeyCode::escape;
    ASSERT_TRUE(v.vectorCommands().vectorKeyDown(esc));
    EXPECT_FALSE(v.pathEditState().active);
    ASSERT_EQ(v.selection().size(), 1u);
    EXPECT_EQ(c.model.masterScene()->find(v.selection().front())->attr("id"), k.id);
  }
}

// Covers both outcomes for a session of two paths: the companion is emptied and goes, or the
// edited path is emptied and the companion takes its place.
TEST(PathEditTools, delete_takes_the_selected_anchors_of_every_path_in_one_step) {
  // p's last anchor and both of its companion q's: q has nothing left.
  {
    PointsCanvas c;
    WexoSkiaView& v = *c.view;
    c.gesture({{60, 60}});
    c.gesture({{125, 10}}, true);
    // One anchor of p and both of q.
    ASSERT_EQ(v.pathEditState().selectedCount, 3);
    VectorKeyEvent del;
    del.code = VectorKeyCode::deleteKey;
    ASSERT_TRUE(v.vectorCommands().vectorKeyDown(del));
    EXPECT_EQ(c.model.undoLabel(), "Delete node");
    EXPECT_EQ(c.d("p"), "M10,10L60,10");
    // A path without anchors is removed, not kept as an element with empty data.
    EXPECT_EQ(svgscene::find_element_by_id(c.model.masterScene()->root, "q"), nullptr);
    EXPECT_TRUE(v.pathEditState().active);
    EXPECT_EQ(v.pathEditState().selectedCount, 1) << "the anchor in the deleted one's place";
    // One undo restores the shortened path and the removed one together.
    ASSERT_TRUE(c.model.undo());
    EXPECT_EQ(c.d("p"), "M 10 10 L 60 10 L 60 60");
    EXPECT_EQ(c.d("q"), "M 10 10 L 40 10");
  }
  // All of p and two of q's four: q survives and becomes the edited path.
  {
    PointsCanvas c(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
        "<path data-wexo-nid='1' id='p' d='M 10 10 L 60 10 L 60 60' fill='none' stroke='#000'/>"
        "<path data-wexo-nid='2' id='q' d='M 110 10 L 140 10 L 140 40 L 110 40' fill='none' stroke='#000'/>"
        "</svg>");
    WexoSkiaView& v = *c.view;
    c.gesture({{10, 10}});
    c.gesture({{125, 10}}, true);
    // The box from (0, 70) to (120, 0) takes in p's three anchors and q's two at x = 110; those at
    // x = 140 stay outside.
    c.gesture({{0, 70}, {60, 30}, {120, 0}});
    ASSERT_EQ(v.pathEditState().selectedCount, 5);
    VectorKeyEvent del;
    del.code = VectorKeyCode::deleteKey;
    ASSERT_TRUE(v.vectorCommands().vectorKeyDown(del));
    // The label is the one for nodes although a whole element went too, because the step also
    // shortened q.
    EXPECT_EQ(c.model.undoLabel(), "Delete node");
    EXPECT_EQ(svgscene::find_element_by_id(c.model.masterScene()->root, "p"), nullptr);
    EXPECT_EQ(c.d("q"), "M140,10L140,40");
    EXPECT_TRUE(v.pathEditState().active) << "the surviving companion is edited now";
    // The new edited path starts without a selection: the anchors that were selected in it are
    // gone.
    EXPECT_EQ(v.pathEditState().selectedCount, 0);
    // Its anchors are the edited path's grips: a drag on one moves it.
    c.gesture({{140, 40}, {142, 45}, {145, 50}});
    // The drag covers (5, 10), so (140, 40) ends at (145, 50). This shows that the grips now
    // belong to q and not to the removed path.
    EXPECT_EQ(c.d("q"), "M140,10L145,50");
    // First the drag is undone, then the deletion, which brings back p and q's four anchors.
    ASSERT_TRUE(c.model.undo());
    ASSERT_TRUE(c.model.undo());
    EXPECT_EQ(c.d("p"), "M 10 10 L 60 10 L 60 60");
    EXPECT_EQ(c.d("q"), "M 110 10 L 140 10 L 140 40 L 110 40");
  }
}

// Drags a tool once, checks the record it reports, repeats it through masterTransformCommit, and
// compares the result with a second canvas on which the drag was made twice.
TEST(TransformAgainRecord, a_tool_drag_is_recorded_as_the_transform_dialog_repeats_it) {
  struct Case {
    const char* tool;
    WexoPoint to;
    const char* kind;
    // Scales are in percent and the angle in degrees, where a quarter turn from the right of the
    // pivot to below it counts as -90.
    double sx, sy, angle;
    const char* axis;
  };
  // The rect's centre (160, 70) is the pivot; the press is at (180, 70).
  const Case cases[] = {
      {"xrotate", {160, 90}, "rotate", 100, 100, -90, ""},
      {"xscale", {200, 90}, "scale", 200, 100, 0, ""},
      {"xreflect", {160, 90}, "reflect", 100, 100, -90, "free"},
  };
  // For the scale the press lies (20, 0) from the pivot and the release (40, 20). That gives 40 /
  // 20 = 200 percent across; down, the press has no distance to compare with, so the scale stays
  // 100.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tool);
    PointsCanvas c(kLoose);
    WexoSkiaView& v = *c.view;
    std::vector<WexoGestureRecord> records;
    // Collects every report into a local list, so that a record sent while dragging would show as
    // a second entry.
    v.onRecordGesture = [&](const WexoGestureRecord& r) { records.push_back(r); };
    v.setActiveTool("select");
    c.gesture({{160, 70}});
    v.setActiveTool(k.tool);
    // The point in between takes the drag past the start threshold before the release.
    c.gesture({{180, 70}, {185, 75}, k.to});
    ASSERT_EQ(records.size(), 1u) << c.model.undoLabel() << " selected " << v.selection().size();
    const WexoGestureRecord& r = records.front();
    EXPECT_EQ(r.kind, k.kind);
    EXPECT_NEAR(r.sx, k.sx, 1e-9);
    EXPECT_NEAR(r.sy, k.sy, 1e-9);
    EXPECT_NEAR(r.angle, k.angle, 1e-9);
    EXPECT_EQ(r.axis, k.axis);
    EXPECT_FALSE(r.copy);
    EXPECT_NEAR(r.px, 160, 1e-9);
    EXPECT_NEAR(r.py, 70, 1e-9);
    // The pivot as a fraction of the rect's box; its centre gives one half in both directions.
    EXPECT_NEAR(r.pfx, 0.5, 1e-9);
    EXPECT_NEAR(r.pfy, 0.5, 1e-9);
    // The record names the object by its data-wexo-nid, as text, and not by the scene's node id.
    EXPECT_EQ(r.nids, std::vector<std::string>{"3"});

    // Repeated through the dialog's road, the record lands where a second
    // drag of the same gesture would.
    const svgscene::Scene& scene = *c.model.masterScene();
    const svgscene::Node* rect = svgscene::find_element_by_id(scene.root, "r");
    ASSERT_NE(rect, nullptr);
    // The id is kept and the element looked up again after the commit, so the test does not rely
    // on the old node pointer.
    const std::uint64_t id = rect->id;
    // The commit gets the record's own values and nothing else about the gesture. An empty result
    // would mean that nothing was transformed.
    ASSERT_FALSE(c.model.masterTransformCommit(r.nids, r.kind, r.sx, r.sy, r.angle, r.axis, -1, r.px, r.py, true,
                                               false, "Transform Again")
                     .empty());
    const svgscene::Mat3 again = svgscene::world_transform(c.model.masterScene()->root, id);
    PointsCanvas twice(kLoose);
    twice.view->setActiveTool("select");
    twice.gesture({{160, 70}});
    twice.view->setActiveTool(k.tool);
    // The first of two equal drags; the press is the same both times because the pivot stays at
    // the rect's centre.
    twice.gesture({{180, 70}, {185, 75}, k.to});
    twice.view->setActiveTool("select");
    twice.view->setActiveTool(k.tool);
    twice.gesture({{180, 70}, {185, 75}, k.to});
    const svgscene::Node* rect2 = svgscene::find_element_by_id(twice.model.masterScene()->root, "r");
    const svgscene::Mat3 dragged = svgscene::world_transform(twice.model.masterScene()->root, rect2->id);
    // Compare where the rect's corners land: geometry may be rewritten
    // instead of a matrix, so map its own box through its matrix.
    const auto corners = [](const svgscene::Node& n, const svgscene::Mat3& m) {
      const double x = n.num_attr("x", 0), y = n.num_attr("y", 0);
      const double w = n.num_attr("width", 0), h = n.num_attr("height", 0);
      // The box starts out empty and grows with each mapped corner, so a turned or mirrored rect
      // compares by its extent whatever order its corners come in.
      svgscene::Rect box;
      for (const svgscene::Point p : {svgscene::Point{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}}) box.add(m.apply(p));
      return box;
    };
    const svgscene::Rect a = corners(*c.model.masterScene()->find(id), again);
    const svgscene::Rect b = corners(*rect2, dragged);
    EXPECT_NEAR(a.x0, b.x0, 1e-6);
    EXPECT_NEAR(a.y0, b.y0, 1e-6);
    EXPECT_NEAR(a.x1, b.x1, 1e-6);
    EXPECT_NEAR(a.y1, b.y1, 1e-6);
  }
}

// Alt with direct selection or the pen turns a corner into a smooth anchor by dragging, and a
// smooth one into a corner by clicking. A click on an anchor that is a corner already must add no
// step.
TEST(ConvertAnchor, alt_drags_pull_smooth_handles_and_alt_clicks_make_corners) {
  // p is made of straight lines, so its anchors are corners. The middle anchor of c at (150, 20)
  // is smooth, with handles 10 units to either side.
  const char* curve =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
      "<path data-wexo-nid='1' id='p' d='M 10 10 L 60 10 L 60 60' fill='none' stroke='#000' stroke-width='2'/>"
      "<path data-wexo-nid='2' id='c' d='M 110 50 C 110 20 140 20 150 20 C 160 20 190 20 190 50' fill='none' "
      "stroke='#000'/></svg>";
  struct Case {
    const char* what;
    const char* tool;
    std::vector<WexoPoint> drag;
    bool shift;
    const char* id;
    const char* d;  // null: nothing committed
  };
  // A pull of 20 to the right puts one handle at (80, 10) and its mirror at (40, 10); the lines
  // become curves whose far handles lie on their own anchors. With Shift the pull (17.32, 10) has
  // length 20 and turns from 30 to 45 degrees, so each part is 20 / sqrt(2) = 14.14214 and the
  // handles land at (74.14214, 24.14214) and (45.85786, -4.14214). The move to (151, 21) is about
  // 1.4 points, within the 3 of a click.
  const Case cases[] = {
      {"direct selection, a drag 20 units right", "directselect", {{60, 10}, {70, 10}, {80, 10}}, false, "p",
       "M10,10C10,10 40,10 60,10C80,10 60,60 60,60"},
      {"the pen, on a path not yet edited", "path", {{60, 10}, {70, 10}, {80, 10}}, false, "p",
       "M10,10C10,10 40,10 60,10C80,10 60,60 60,60"},
      {"Shift turns a 30 degree pull to 45", "directselect", {{60, 10}, {70, 15}, {60 + 17.320508, 20}}, true, "p",
       "M10,10C10,10 45.85786,-4.14214 60,10C74.14214,24.14214 60,60 60,60"},
      {"a click on a smooth anchor pulls its handles in", "directselect", {{150, 20}}, false, "c",
       "M110,50C110,20 150,20 150,20C150,20 190,20 190,50"},
      {"a drag within 3 view points is a click", "directselect", {{150, 20}, {151, 21}}, false, "c",
       "M110,50C110,20 150,20 150,20C150,20 190,20 190,50"},
      {"a click on a corner changes nothing", "directselect", {{60, 10}}, false, "p", nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PointsCanvas c(curve);
    WexoSkiaView& v = *c.view;
    v.setActiveTool(k.tool);
    // Direct selection needs a path edit that is already open, while the pen cases start without
    // one.
    if (std::string(k.tool) == "directselect") {
      // Path edit on the other path: the press converts wherever it lands.
      c.gesture({{std::string(k.id) == "p" ? 150.0 : 60.0, std::string(k.id) == "p" ? 20.0 : 60.0}});
      ASSERT_TRUE(v.pathEditState().active);
    }
    // Taken after the session was opened, so the checks below concern the Alt gesture alone.
    const std::string before = c.d(k.id), label = c.model.undoLabel();
    c.gesture(k.drag, k.shift, true);
    EXPECT_TRUE(v.pathEditState().active);
    // The session has moved to the path that was pressed, with the converted anchor as its one
    // selected point.
    EXPECT_EQ(v.pathEditState().selectedCount, 1);
    if (!k.d) {
      EXPECT_EQ(c.d(k.id), before);
      EXPECT_EQ(c.model.undoLabel(), label);
      continue;
    }
    EXPECT_EQ(c.model.undoLabel(), "Convert Anchor Point");
    // Normalized first, so that the comparison does not hang on spacing or on how many digits were
    // written.
    EXPECT_EQ(svgscene::normalize_path_data(c.d(k.id)), k.d);
    ASSERT_TRUE(c.model.undo());
    EXPECT_EQ(c.d(k.id), before);
  }
}

// Follows one session through the pen: the preview of a pull, its commit, Escape, and a plain
// press that ends the path edit.
TEST(ConvertAnchor, the_drag_previews_and_the_pen_keeps_the_session) {
  PointsCanvas c;
  WexoSkiaView& v = *c.view;
  c.gesture({{10, 10}});
  v.setActiveTool("path");
  ASSERT_TRUE(v.pathEditState().active) << "the pen goes on with the path edit";
  v.pointerDown({60, 10}, false, true, false, 1);
  v.pointerDragged({70, 10}, false, true, false);
  v.pointerDragged({80, 10}, false, true, false);
  // p consists of M and L commands, so a C can only come from the handles being pulled.
  EXPECT_NE(c.d("p").find('C'), std::string::npos) << "the scene shows the handles as they are pulled";
  // Still the empty label of a fresh model: opening the path, changing the tool and dragging have
  // made no step.
  EXPECT_EQ(c.model.undoLabel(), "");
  v.pointerUp({80, 10}, false, true, false);
  EXPECT_EQ(c.model.undoLabel(), "Convert Anchor Point");
  // Escape leaves the path edit, reselecting the path.
  VectorKeyEvent esc;
  esc.code = VectorKeyCode::escape;
  ASSERT_TRUE(v.vectorCommands().vectorKeyDown(esc));
  EXPECT_FALSE(v.pathEditState().active);
  EXPECT_EQ(v.selection().size(), 1u);
  // A plain press of the pen starts a new path and ends the path edit.
  c.gesture({{60, 60}}, false, true);
  // Alt and a click on the corner open the path again although nothing is converted there.
  ASSERT_TRUE(v.pathEditState().active);
  c.gesture({{150, 50}});
  EXPECT_FALSE(v.pathEditState().active);
}

// Drags the right grip of a text with a frame. The frame must widen and the text wrap anew,
// without a transform and without a change of font size.
TEST(AreaTextResize, a_lone_area_text_reflows_its_frame_live_and_keeps_its_type) {
  // The text and its frame name each other, through data-wexo-area-shape and data-wexo-area-text.
  // The rect is half a unit inside the area on each side: 99 by 49 at (10.5, 20.5) in 100 by 50 at
  // (10, 20).
  PointsCanvas c(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
      "<text id='t' data-wexo-nid='1' x='10' y='20' data-wexo-area='100,50' data-wexo-area-shape='#f' "
      "font-size='10'>Hello there world</text><rect id='f' data-wexo-nid='2' x='10.5' y='20.5' width='99' "
      "height='49' fill='none' data-wexo-area-text='#t'/></svg>");
  WexoSkiaView& v = *c.view;
  v.setActiveTool("select");
  const svgscene::Node* t = svgscene::find_element_by_id(c.model.masterScene()->root, "t");
  ASSERT_NE(t, nullptr);
  v.selectionHost().setSelectedIds({t->id}, true);
  // This answer decides between reflowing and stretching, so it is checked before the drag relies
  // on it.
  ASSERT_TRUE(v.selectionHost().selectionReflowsOnResize());
  const svgscene::Rect box = v.selectionHost().selectionBox();
  ASSERT_FALSE(box.empty());
  // The right edge's grip, dragged half the width further right.
  double x = box.x1, y = (box.y0 + box.y1) / 2;
  // The camera maps the world to device pixels; dividing by the backing scale gives the view
  // points that the pointer calls take.
  cairo_matrix_t m = v.cameraMatrix();
  cairo_matrix_transform_point(&m, &x, &y);
  const WexoPoint grip{x / v.backingScale(), y / v.backingScale()};
  std::string dir;
  // Makes sure that the press will land on the right edge's grip and not on the text itself, which
  // would start another kind of drag.
  ASSERT_EQ(v.selectionHost().cageGripAt(grip, &dir), 1);
  ASSERT_NE(dir.find('e'), std::string::npos) << dir;
  // Half the box's width, converted from world units to view points in the same way as the grip.
  const double grow = (box.x1 - box.x0) / 2 * m.xx / v.backingScale();
  // Copies of the text, so that the live change below cannot alter what it is compared with.
  const std::string area0 = t->attr("data-wexo-area"), label0 = c.model.undoLabel();
  v.pointerDown(grip, false, false, false, 1);
  v.pointerDragged({grip.x + grow / 2, grip.y}, false, false, false);
  v.pointerDragged({grip.x + grow, grip.y}, false, false, false);
  // Looks the element up on each call, so that no node pointer is carried over a commit or an
  // undo.
  const auto attr = [&](const char* id, const char* name) {
    return svgscene::find_element_by_id(c.model.masterScene()->root, id)->attr(name);
  };
  EXPECT_NE(attr("t", "data-wexo-area"), area0) << "the frame follows the drag in the scene";
  EXPECT_EQ(c.model.undoLabel(), label0);
  v.pointerUp({grip.x + grow, grip.y}, false, false, false);
  EXPECT_EQ(c.model.undoLabel(), "Text");
  EXPECT_TRUE(attr("t", "transform").empty()) << "reflowed, not stretched";
  EXPECT_EQ(attr("t", "font-size"), "10");
  // "w,h": the frame's width leads.
  const std::string area = attr("t", "data-wexo-area");
  double area_width = 0, frame_width = 0;
  // Reads the leading number and stops at the comma, which yields the width out of "w,h".
  platform::parse_double_prefix(area.data(), area.data() + area.size(), &area_width);
  EXPECT_GT(area_width, 100.0) << area;
  // The frame's rect has to grow with the text's area, or the two would no longer agree about the
  // width.
  ASSERT_TRUE(platform::parse_double(attr("f", "width"), &frame_width));
  EXPECT_GT(frame_width, 99.0);
  // One undo restores both elements, the area on the text and the width on the rect.
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(attr("t", "data-wexo-area"), area0);
  EXPECT_EQ(attr("f", "width"), "99");
}

}  // namespace skiabridge

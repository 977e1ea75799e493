// The selection tools on a canvas with a master: clicks, Shift and Ctrl,
// marquees, groups, guides, and moves and copies, each one undo step.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "platform/timer.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Two overlapping squares (b above a), a square inside two groups, and a
// guide; the view shows world units one to one.
const char* kArt = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
                   "<rect data-wexo-nid='1' id='a' x='10' y='10' width='30' height='30' fill='#f00'/>"
                   "<rect data-wexo-nid='2' id='b' x='20' y='20' width='30' height='30' fill='#0f0'/>"
                   "<g data-wexo-nid='3' id='g'><g data-wexo-nid='4' id='g2'>"
                   "<rect data-wexo-nid='5' id='c' x='120' y='10' width='20' height='20' fill='#00f'/></g>"
                   "<rect data-wexo-nid='6' id='d' x='150' y='10' width='10' height='10' fill='#00f'/></g></g>"
                   "<g id='wexo_guides_layer'><line id='gd' data-wexo-guide='v' x1='180' y1='0' x2='180' y2='100'/>"
                   "</g></svg>";

// The same shapes, numbers and guide as kArt, but the squares and the group sit directly under the
// root instead of inside layer1.
const char* kLayeredArt =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
    "<rect data-wexo-nid='1' id='a' x='10' y='10' width='30' height='30' fill='#f00'/>"
    "<rect data-wexo-nid='2' id='b' x='20' y='20' width='30' height='30' fill='#0f0'/>"
    "<g data-wexo-nid='3' id='g'><g data-wexo-nid='4' id='g2'>"
    "<rect data-wexo-nid='5' id='c' x='120' y='10' width='20' height='20' fill='#00f'/></g>"
    "<rect data-wexo-nid='6' id='d' x='150' y='10' width='10' height='10' fill='#00f'/></g>"
    "<g id='wexo_guides_layer'><line id='gd' data-wexo-guide='v' x1='180' y1='0' x2='180' y2='100'/>"
    "</g></svg>";

// A view showing a master, ready for gestures. The member order matters: the view's initializer
// takes the address of host, so host must be declared first, and destruction in reverse order
// drops the view before the model and the host.
struct DrawCanvas {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  std::vector<std::vector<std::string>> reports;
  explicit DrawCanvas(const char* svg = kArt) {
    // The model is loaded and its nids are seeded before the view sees it, since the tests name
    // objects by nid.
    model.loadMasterSVG(svg);
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    // One world unit is then one view point, so the coordinates in the gestures can be read
    // straight against the SVG.
    view->setFitZoom(1);
    // Moves land where the pointer puts them unless a test snaps them.
    WexoCanvasViewOptions options = view->options().values();
    options.smart_guides = options.snap_to_point = false;
    view->options().setValues(options);
    view->onNativeSelectionChanged = [this](const std::vector<std::string>& nids) { reports.push_back(nids); };
    // Runs whatever setup has queued, so that a test starts from a settled view.
    platform::drain_main_queue();
  }
  // Detaches the master while the view and the model both still exist.
  ~DrawCanvas() { view->setMasterModel(nullptr); }
  // Turns scene ids into nids in the order of the selection. The expected lists depend on that
  // order, as in {"6", "1", "2"} after a Shift marquee.
  std::vector<std::string> selected() const {
    std::vector<std::string> nids;
    for (std::uint64_t id : view->selection()) {
      const svgscene::Node* n = model.masterScene()->find(id);
      nids.push_back(n->attr("data-wexo-nid"));
    }
    return nids;
  }
  // Walks the tree with an explicit stack until an element has the given id. "?" means no such
  // element, while a missing attribute on an element that was found gives an empty string, which
  // the move test expects for transform.
  std::string attr(const char* id, const char* name) const {
    for (const svgscene::Node* n : {model.masterScene()->svg_root()}) {
      std::vector<const svgscene::Node*> stack{n};
      while (!stack.empty()) {
        const svgscene::Node* at = stack.back();
        stack.pop_back();
        if (at->attr("id") == id) return at->attr(name);
        for (const svgscene::Node& c : at->children) stack.push_back(&c);
      }
    }
    return "?";
  }
};

// One gesture: press, drags, release, with the modifiers held throughout.
struct Mods {
  // The cases fill these by position: {true} is Shift, {false, true} is Alt and {false, false,
  // true} is Ctrl.
  bool shift = false, alt = false, ctrl = false;
};

// Presses at the first point and releases at the last, which has also been sent as a drag if there
// is more than one. A single point is therefore a click without any drag. The list must not be
// empty.
void gesture(WexoSkiaView& v, std::vector<WexoPoint> points, Mods m = {}, int clicks = 1) {
  v.pointerDown(points.front(), m.shift, m.alt, m.ctrl, clicks);
  for (std::size_t i = 1; i < points.size(); ++i) v.pointerDragged(points[i], m.shift, m.alt, m.ctrl);
  v.pointerUp(points.back(), m.shift, m.alt, m.ctrl);
}

void click(WexoSkiaView& v, WexoPoint at, Mods m = {}, int clicks = 1) { gesture(v, {at}, m, clicks); }

}  // namespace

// Press and release are checked apart because the tool decides at different moments. Adding, plain
// picking and Alt Shift act at the press; removing, narrowing to one of several and Ctrl wait for
// the release, so the selection is still whole if a drag follows.
TEST(SelectTool, clicks_pick_narrow_and_toggle_at_the_press_or_the_release) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    WexoPoint at;
    Mods mods;
    std::vector<std::string> afterPress, afterRelease;
  };
  // Square a covers 10..40 and b covers 20..50 on top of it. So (12, 12) meets only a, (49, 21)
  // only b, and (25, 25) or (28, 28) both, which the cases that pick behind need.
  const Case cases[] = {
      {"a click picks the topmost object", {}, {25, 25}, {}, {"2"}, {"2"}},
      {"a click on the lower one where it shows", {}, {12, 12}, {}, {"1"}, {"1"}},
      {"Shift adds at the press", {"1"}, {49, 21}, {true}, {"1", "2"}, {"1", "2"}},
      {"Shift on a selected one removes it at the release", {"1", "2"}, {49, 21}, {true}, {"1", "2"}, {"1"}},
      {"a click on one of several narrows at the release", {"1", "2"}, {49, 21}, {}, {"1", "2"}, {"2"}},
      {"a click in a group picks the whole group", {}, {125, 15}, {}, {"3"}, {"3"}},
      {"an empty click deselects at once", {"1", "2"}, {100, 80}, {}, {}, {}},
      {"a Shift click on empty canvas keeps the selection", {"1"}, {100, 80}, {true}, {"1"}, {"1"}},
      {"Ctrl picks the object behind the one selected", {"2"}, {28, 28}, {false, false, true}, {"2"}, {"1"}},
      {"Alt Shift picks the next one down", {"2"}, {28, 28}, {true, true}, {"1"}, {"1"}},
      {"Alt Shift wraps from the bottom to the top", {"1"}, {25, 25}, {true, true}, {"2"}, {"2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawCanvas canvas;
    WexoSkiaView& v = *canvas.view;
    // Sets the starting selection without a click, so that the press under test is the first
    // pointer event.
    v.applySelectionNids(c.before);
    v.pointerDown(c.at, c.mods.shift, c.mods.alt, c.mods.ctrl);
    EXPECT_EQ(canvas.selected(), c.afterPress);
    v.pointerUp(c.at, c.mods.shift, c.mods.alt, c.mods.ctrl);
    EXPECT_EQ(canvas.selected(), c.afterRelease);
    // The last list reported must match the final selection, including an empty one after a
    // deselecting click.
    EXPECT_EQ(v.lastEmittedSelNids(), c.afterRelease) << "the window hears of the selection";
    EXPECT_FALSE(canvas.model.canUndo()) << "selecting is no edit";
  }
}

// A frame drawn with neither fill nor stroke offers the index nothing to
// hit; the frame of area text whose text is gone is still taken anywhere
// on it.
TEST(SelectTool, a_press_anywhere_on_the_frame_of_vanished_area_text_takes_the_frame) {
  struct Case {
    const char* what;
    const char* attrs;
    bool taken;
  };
  // The reference counts as vanished both when nothing has that id and when it names something
  // that is not text, such as the rect a. Locked and hidden frames are left alone, and without the
  // attribute an unpainted rect cannot be picked.
  const Case cases[] = {
      {"its text is gone", "data-wexo-area-text='#gone'", true},
      {"it names a shape", "data-wexo-area-text='#a'", true},
      {"it is locked", "data-wexo-area-text='#gone' data-wexo-locked='true'", false},
      {"it is hidden", "data-wexo-area-text='#gone' display='none'", false},
      {"a plain rect", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's attributes go at the end of the frame's tag. The frame has nid 7 and covers x
    // 60..120, y 50..90.
    const std::string art = std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
                                        "<g id='layer1'><title>Art</title><rect data-wexo-nid='1' id='a' x='10' "
                                        "y='10' width='30' height='30' fill='#f00'/><rect data-wexo-nid='7' id='f' "
                                        "x='60' y='50' width='60' height='40' fill='none' stroke='none' ") +
                            c.attrs + "/></g></svg>";
    DrawCanvas canvas(art.c_str());
    WexoSkiaView& v = *canvas.view;
    // Inside the frame, and 2 units outside its edge.
    click(v, {90, 70});
    EXPECT_EQ(canvas.selected(), c.taken ? std::vector<std::string>{"7"} : std::vector<std::string>{});
    // Cleared so that the second click has to take the frame by itself and cannot pass on what the
    // first one selected.
    v.selectionHost().setSelectedIds({}, false);
    // 122 is 2 units right of the edge at 120, so this exercises the tolerance around the frame.
    click(v, {122, 70});
    EXPECT_EQ(canvas.selected(), c.taken ? std::vector<std::string>{"7"} : std::vector<std::string>{});
  }
}

// A marquee takes what it touches, not just what it encloses, and replaces the selection unless
// Shift is held. The distance between press and release decides whether it was a click, even if
// the pointer has been far away in between.
TEST(SelectTool, marquees_add_to_their_base_and_snap_back_within_three_points) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    std::vector<WexoPoint> drag;
    bool shift;
    std::vector<std::string> after;
  };
  // Kept objects come before new ones, hence 6, 1, 2. The return to (92, 81) ends about 2.2 points
  // from (90, 80), under the limit of 3, so it is a Shift click on empty canvas and 6 stays. The
  // 2.9 point drag is a plain click there and deselects.
  const Case cases[] = {
      {"a marquee over both squares", {"6"}, {{5, 5}, {30, 30}, {60, 60}}, false, {"1", "2"}},
      {"Shift keeps what was selected", {"6"}, {{5, 5}, {60, 60}}, true, {"6", "1", "2"}},
      {"touching one square", {}, {{5, 5}, {15, 15}}, false, {"1"}},
      {"a group is taken whole", {}, {{110, 5}, {130, 25}}, false, {"3"}},
      {"dragged back near its start: a click", {"6"}, {{90, 80}, {120, 90}, {92, 81}}, true, {"6"}},
      {"2.9 points is a click", {"1"}, {{90, 80}, {92.9, 80}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawCanvas canvas;
    WexoSkiaView& v = *canvas.view;
    v.applySelectionNids(c.before);
    gesture(v, c.drag, {c.shift});
    EXPECT_EQ(canvas.selected(), c.after);
    // The rectangle must be gone after the release, whether the gesture ended as a marquee or as a
    // click.
    EXPECT_FALSE(v.toolAs<SelectTool>()->marquee().shown());
  }
}

// Entering a group changes what a click can reach: first the group's own children, then, one
// double click later, the children of the inner group. Picking something outside ends the
// isolation.
TEST(SelectTool, double_clicks_enter_groups_one_level_at_a_time) {
  DrawCanvas canvas;
  WexoSkiaView& v = *canvas.view;
  SelectTool& tool = *v.toolAs<SelectTool>();
  // At 200 % the inner group's 20-unit cage leaves room between its grips
  // and its centre grip for a click that picks inside it.
  v.setFitZoom(2);
  // The new zoom has to take effect before the camera matrix is read for the click positions.
  platform::drain_main_queue();
  // Maps a world point to view points. The camera matrix yields device pixels, so the result is
  // divided by the backing scale, because the pointer calls take view points.
  const auto at = [&v](double x, double y) {
    const cairo_matrix_t m = v.cameraMatrix();
    const double s = v.backingScale();
    return WexoPoint{(m.xx * x + m.xy * y + m.x0) / s, (m.yx * x + m.yy * y + m.y0) / s};
  };
  struct Step {
    const char* what;
    WexoPoint at;  // world
    int clicks;
    std::vector<std::string> selected;
    bool isolated;
  };
  // The steps share one canvas and depend on their order. The point (125, 15) lies on the leaf c
  // throughout, yet it picks 3, then 4, then 5 as the isolation goes deeper. (153, 13) lies on d,
  // a direct child of the outer group.
  const Step steps[] = {
      // Points clear of the cage's grips.
      {"a click picks the outer group", {125, 15}, 1, {"3"}, false},
      {"a double click enters it", {125, 15}, 2, {"3"}, true},
      {"a click inside picks the group's child", {153, 13}, 1, {"6"}, true},
      {"and the inner group", {125, 15}, 1, {"4"}, true},
      {"a second double click goes one deeper", {125, 15}, 2, {"4"}, true},
      {"where a click reaches the leaf", {125, 15}, 1, {"5"}, true},
      {"an object outside leaves the groups", {25, 25}, 1, {"2"}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    click(v, at(step.at.x, step.at.y), {}, step.clicks);
    EXPECT_EQ(canvas.selected(), step.selected);
    EXPECT_EQ(tool.isolationGroup() != 0, step.isolated);
  }
}

// Square a starts at (10, 10). Each case checks where it lands, that one commit is reported, and
// that undo and redo restore the serialized text exactly.
TEST(SelectTool, a_move_is_one_undo_step_and_snaps_with_ctrl_or_the_grid) {
  struct Case {
    const char* what;
    std::vector<WexoPoint> drag;
    Mods mods;
    WexoSnapConfig grid;
    const char* x;
    const char* y;
  };
  // The plain drag of (7, 4) gives (17, 14), and Ctrl rounds that to (20, 10). A grid of 8 with
  // origin 3 has lines at 3, 11 and 19, so a drag to (17, 19) lands on (19, 19). With Shift the
  // drag (24, 7) turns to the horizontal but keeps its length of 25, which gives x = 35 and not
  // 34.
  const Case cases[] = {
      {"a plain move", {{15, 15}, {22, 19}}, {}, {}, "17", "14"},
      {"Ctrl snaps the corner to 10 units, grid off", {{15, 15}, {22, 19}}, {false, false, true}, {}, "20", "10"},
      {"the grid with its origin", {{15, 15}, {22, 24}}, {}, {true, 8, 3}, "19", "19"},
      {"Shift keeps 45 degrees", {{15, 15}, {39, 22}}, {true}, {}, "35", "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawCanvas canvas;
    WexoSkiaView& v = *canvas.view;
    v.options().setSnapConfig(c.grid);
    int commits = 0;
    v.onMasterCommit = [&] { ++commits; };
    std::vector<double> recorded;
    // The record must describe a move and not a copy. It is filled only if the callback runs,
    // which the size check further down relies on.
    v.onRecordGesture = [&](const WexoGestureRecord& r) {
      EXPECT_EQ(r.kind, r.copy ? "duplicate_move" : "move");
      recorded = {r.copy ? 1.0 : 0.0, r.dx, r.dy};
    };
    const std::string before = *canvas.model.serializeMaster();
    gesture(v, c.drag, c.mods);
    EXPECT_EQ(canvas.attr("a", "x"), c.x);
    EXPECT_EQ(canvas.attr("a", "y"), c.y);
    EXPECT_EQ(canvas.attr("a", "transform"), "") << "a plain rect moves by its geometry";
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(canvas.model.undoLabel(), "Move");
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0], 0);
    const std::string after = *canvas.model.serializeMaster();
    ASSERT_TRUE(canvas.model.undo());
    EXPECT_EQ(*canvas.model.serializeMaster(), before) << "undo is byte for byte";
    ASSERT_TRUE(canvas.model.redo());
    EXPECT_EQ(*canvas.model.serializeMaster(), after) << "and so is redo";
    // No unfinished move may be left in the tool once the gesture is over.
    EXPECT_FALSE(v.toolAs<SelectTool>()->move().pending());
  }
}

// The first drag, 2.9 points long, is treated as a click, so the second one starts with square a
// already selected and its cage on show.
TEST(SelectTool, a_small_drag_is_a_click_and_alt_leaves_moved_copies) {
  DrawCanvas canvas;
  WexoSkiaView& v = *canvas.view;
  gesture(v, {{15, 15}, {17.9, 15}});
  EXPECT_FALSE(canvas.model.canUndo()) << "under three view points nothing moves";
  // Pressed clear of the cage's grips.
  gesture(v, {{18, 18}, {38, 58}}, {false, true});
  EXPECT_EQ(canvas.model.undoLabel(), "Duplicate");
  EXPECT_EQ(canvas.attr("a", "x"), "10") << "the source stays";
  // Also guards the [0] below, and shows that the source has left the selection.
  ASSERT_EQ(v.selection().size(), 1u);
  const svgscene::Node* copy = canvas.model.masterScene()->find(v.selection()[0]);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->attr("id"), "a") << "the copy is selected and has an id of its own";
  // The drag is (20, 40), so the copy of the square at (10, 10) lands at (30, 50).
  EXPECT_EQ(copy->attr("x"), "30");
  EXPECT_EQ(copy->attr("y"), "50");
  EXPECT_FALSE(copy->attr("data-wexo-nid").empty()) << "the copy is seeded";
}

// The group holds a clip path, a gradient, a rect that uses both and a use of that rect. Copying
// must give new ids and redirect the references within the copy, or the copy would go on depending
// on its source.
TEST(SelectTool, alt_copies_of_a_group_point_their_references_at_their_own_copies) {
  DrawCanvas canvas("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                    "viewBox='0 0 200 100'><g id='layer1'><title>Art</title><g id='g'>"
                    "<clipPath id='k'><rect x='0' y='0' width='30' height='30'/></clipPath>"
                    "<linearGradient id='p'><stop offset='0' stop-color='#f00'/></linearGradient>"
                    "<rect id='r' x='10' y='10' width='40' height='40' fill='url(#p)' clip-path='url(#k)'/>"
                    "<use id='u' xlink:href='#r' x='50'/></g></g></svg>");
  WexoSkiaView& v = *canvas.view;
  gesture(v, {{15, 15}, {25, 25}, {35, 45}}, {false, true});
  ASSERT_EQ(canvas.model.undoLabel(), "Duplicate");
  ASSERT_EQ(v.selection().size(), 1u);
  const svgscene::Node* copy = canvas.model.masterScene()->find(v.selection()[0]);
  ASSERT_NE(copy, nullptr);
  std::string clip, fill, href, rectId, clipId, paintId;
  // Searches only below the copied group, so the source's elements cannot be mistaken for the
  // copies.
  std::vector<const svgscene::Node*> stack{copy};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    // The rect inside the clip path has no clip-path of its own, so this condition finds only the
    // copy of r.
    if (n->tag == "rect" && !n->attr("clip-path").empty()) {
      clip = n->attr("clip-path");
      fill = n->attr("fill");
      rectId = n->attr("id");
    }
    // The reference may be written under either attribute name, and both are accepted.
    if (n->tag == "use") href = n->attr("xlink:href").empty() ? n->attr("href") : n->attr("xlink:href");
    if (n->tag == "clipPath") clipId = n->attr("id");
    if (n->tag == "linearGradient") paintId = n->attr("id");
    for (const svgscene::Node& c : n->children) stack.push_back(&c);
  }
  EXPECT_NE(clipId, "k");
  EXPECT_EQ(clip, "url(#" + clipId + ")") << "the copy clips by its own clip path";
  EXPECT_NE(rectId, "r");
  EXPECT_EQ(href, "#" + rectId) << "the copied use shows the copied rect";
  // Either gradient passes: the copy's own or the source's p, since both paint the same.
  EXPECT_TRUE(fill == "url(#" + paintId + ")" || fill == "url(#p)") << fill;
  EXPECT_EQ(canvas.attr("r", "clip-path"), "url(#k)") << "the source keeps its own";
}

// The rect covers 20..40 in world units, because the group doubles its 10..20. A drag of 10 world
// units must bring the left edge to 30; applying 10 in the group's own units would give 40.
TEST(SelectTool, moving_inside_a_scaled_group_lands_where_the_pointer_went) {
  DrawCanvas canvas("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
                    "<g data-wexo-nid='1' id='g' transform='scale(2)'>"
                    "<rect data-wexo-nid='2' id='r' x='10' y='10' width='10' height='10' fill='#f00' "
                    "clip-path='url(#k)'/></g>"
                    "<clipPath id='k'><rect x='0' y='0' width='200' height='200'/></clipPath></g></svg>");
  WexoSkiaView& v = *canvas.view;
  gesture(v, {{25, 25}, {35, 25}});
  EXPECT_EQ(canvas.model.undoLabel(), "Move");
  // Compares the box in world units and not the attributes, so the test holds however the move is
  // written into the SVG.
  const svgscene::Rect box = v.selectionWorldBBox();
  EXPECT_DOUBLE_EQ(box.x0, 30);
  EXPECT_DOUBLE_EQ(box.y0, 20);
}

TEST(SelectTool, a_guide_drag_moves_the_guide_once_and_a_half_unit_is_no_move) {
  DrawCanvas canvas;
  WexoSkiaView& v = *canvas.view;
  // A drag to 180.4 stays at the whole unit 180, so nothing is changed and there is no undo step.
  gesture(v, {{180, 50}, {180.4, 50}});
  EXPECT_FALSE(canvas.model.canUndo());
  EXPECT_EQ(canvas.selected(), std::vector<std::string>()) << "a guide press selects nothing";
  // The guide is vertical, so only x counts. It passes 190 on the way, but the release at 172.6
  // decides and rounds to 173.
  gesture(v, {{180, 50}, {190, 40}, {172.6, 50}});
  EXPECT_EQ(canvas.attr("gd", "x1"), "173");
  EXPECT_TRUE(canvas.model.canUndo());
  EXPECT_FALSE(v.toolAs<SelectTool>()->guideDragging());
}

TEST(SelectTool, moves_snap_to_smart_guides_then_to_anchors_with_their_tie_breaks) {
  struct Case {
    const char* what;
    bool points;
    WexoPoint to;
    const char* x;
    const char* y;
    // The guide lines shown before the release (NAN: none), the anchor hit.
    double guideX, guideY;
    bool hit;
  };
  // Traced for square a, 30 wide. A drag of (77, 3) puts its centre at (102, 28), which snaps by 2
  // to x 100 and y 30. A drag of 13 gives 23..53, with the left edge 3 from 20 and the right edge
  // 3 from 50. A drag of 51 ends at 91, 9 short of 100, so nothing snaps. The last one brings the
  // corner to (49, 21), next to b's corner at (50, 20).
  const Case cases[] = {
      {"the centre meets the page's centre and the middle a group's bottom", false, {92, 18}, "85", "15", 100, 30,
       false},
      {"left and right equally near: the left edge's candidate wins", false, {28, 15}, "20", "10", 20, 10, false},
      {"9 view points from the nearest candidates stays", false, {66, 66}, "61", "61", NAN, NAN, false},
      {"a point snap overrides the guides and hides their lines", true, {54, 26}, "50", "20", NAN, NAN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The art of the other tests with its drawables put in a layer as
    // loading does, so the layer's objects are candidates.
    DrawCanvas canvas(kLayeredArt);
    WexoSkiaView& v = *canvas.view;
    // Snap distances are in view points. At a ratio of 1 the world coordinates in the table can be
    // compared with them directly.
    ASSERT_DOUBLE_EQ(v.viewPointsPerUnit(), 1);
    WexoCanvasViewOptions options = v.options().values();
    options.smart_guides = true;
    options.snap_to_point = c.points;
    v.options().setValues(options);
    v.pointerDown({15, 15});
    // Five units are enough to pass the three point limit, so the move has begun before the
    // pointer goes to its target.
    v.pointerDragged({20, 15});
    v.pointerDragged(c.to);
    // Read while the button is still down, as the guide lines and the anchor hit belong to the
    // running drag.
    const MoveSnap& snap = v.toolAs<SelectTool>()->snap();
    EXPECT_EQ(snap.hasGuideX(), !std::isnan(c.guideX));
    EXPECT_EQ(snap.hasGuideY(), !std::isnan(c.guideY));
    if (snap.hasGuideX()) EXPECT_EQ(snap.guideX(), c.guideX);
    if (snap.hasGuideY()) EXPECT_EQ(snap.guideY(), c.guideY);
    EXPECT_EQ(snap.hasPointHit(), c.hit);
    if (c.hit) EXPECT_EQ(snap.pointHit(), (WexoPoint{50, 20}));
    if (snap.hasGuideX()) {
      // The line is drawn magenta across the page.
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);
      cairo_t* cr = cairo_create(surface);
      v.tool()->drawOverlay(cr, v.cameraMatrix());
      // Cairo requires a flush before its pixel memory is read directly.
      cairo_surface_flush(surface);
      double x = snap.guideX(), y = 90;
      const cairo_matrix_t m = v.cameraMatrix();
      cairo_matrix_transform_point(&m, &x, &y);
      // The stride is in bytes, so the row is found on the byte pointer and only then read as
      // 32-bit pixels.
      const auto* row = cairo_image_surface_get_data(surface) + static_cast<int>(y) * cairo_image_surface_get_stride(surface);
      const auto* pixels = reinterpret_cast<const std::uint32_t*>(row);
      const int px = static_cast<int>(std::floor(x));
      // The one pixel line may fall on either side of the guide's coordinate, so both neighbouring
      // columns are accepted.
      EXPECT_TRUE(pixels[px] == 0xffff3ac9u || pixels[px - 1] == 0xffff3ac9u) << "a one pixel line at the guide";
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    }
    v.pointerUp(c.to);
    EXPECT_EQ(canvas.attr("a", "x"), c.x);
    EXPECT_EQ(canvas.attr("a", "y"), c.y);
  }
}

// Square a is selected and b is the one ordinary object left. The art also holds a rect in defs, a
// clip path and an element of the editor, whose coordinates must not turn up among the anchors.
TEST(SelectTool, snap_candidates_leave_out_the_selection_definitions_and_editor_elements) {
  DrawCanvas canvas("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
                    "<rect data-wexo-nid='1' id='a' x='10' y='10' width='30' height='30'/>"
                    "<rect data-wexo-nid='2' id='b' x='60' y='10' width='10' height='10'/>"
                    "<defs><rect id='hidden' x='90' y='90' width='1' height='1'/></defs>"
                    "<clipPath id='cp'><circle cx='5' cy='5' r='1'/></clipPath>"
                    "<rect id='wexo_box' x='150' y='50' width='5' height='5'/>"
                    "<g id='wexo_guides_layer'><line data-wexo-guide='v' x1='100' y1='0' x2='100' y2='500'/>"
                    "<line data-wexo-guide='h' x1='0' y1='50' x2='500' y2='50'/></g></svg>");
  WexoSkiaView& v = *canvas.view;
  WexoCanvasViewOptions options = v.options().values();
  options.smart_guides = options.snap_to_point = true;
  v.options().setValues(options);
  // A press and release without a drag selects a, and the selection decides what is left out.
  v.pointerDown({15, 15});
  v.pointerUp({15, 15});
  ASSERT_EQ(canvas.selected(), (std::vector<std::string>{"1"}));
  // The press point is passed in because it is itself one of the moved points that can snap.
  const MoveSnapCandidates c = v.selectionHost().moveSnapCandidates({15, 15});
  EXPECT_EQ(c.anchors, (std::vector<WexoPoint>{{60, 10}, {70, 10}, {70, 20}, {60, 20}}))
      << "only b: the selection, definitions, clip paths and editor elements offer none";
  // The press and the nine points of the box make ten, and this guards the indexing below.
  ASSERT_GE(c.moved.size(), 10u);
  EXPECT_EQ(c.moved[0], (WexoPoint{15, 15})) << "the press first";
  EXPECT_EQ(c.moved[1], (WexoPoint{10, 10})) << "then the box's nine points";
  // Guides come last in both lists, so back() finds them.
  EXPECT_EQ(c.xs.back(), 100) << "a vertical guide is an x candidate";
  EXPECT_EQ(c.ys.back(), 50) << "a horizontal one a y candidate";
  // Only x can show this: b's top edge is also at y 10, so a 10 among the y candidates would prove
  // nothing.
  EXPECT_EQ(std::count(c.xs.begin(), c.xs.end(), 10.0), 0) << "the selection is no candidate";
  EXPECT_EQ(std::count(c.xs.begin(), c.xs.end(), 65.0), 1) << "b's centre is";
}

// Opening needs Alt, a double click and an image with a link to a file. An image without the link
// answers with a beep, and the other clicks pass without either.
TEST(SelectTool, alt_double_click_on_a_linked_image_asks_to_edit_its_original) {
  // A linked picture, an embedded one and a square.
  const char* art = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                    "xmlns:se='http://svg-edit.googlecode.com' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
                    "<image data-wexo-nid='1' id='linked' x='10' y='10' width='40' height='40' "
                    "xlink:href='data:image/png;base64,AAAA' se:link-href='/tmp/korvi-original.png'/>"
                    "<image data-wexo-nid='2' id='embedded' x='60' y='10' width='40' height='40' "
                    "xlink:href='data:image/png;base64,AAAA'/>"
                    "<rect data-wexo-nid='3' id='square' x='110' y='10' width='40' height='40' fill='#00f'/>"
                    "</g></svg>";
  struct Case {
    const char* what;
    const char* tool;
    WexoPoint at;
    Mods mods;
    int clicks;
    std::vector<std::string> actions;
    int beeps;
  };
  // The action carries the path from the link attribute after its prefix, not the embedded data of
  // the image.
  const std::vector<std::string> open = {"editoriginal:/tmp/korvi-original.png"};
  const Case cases[] = {
      {"the Selection tool opens the linked file", "select", {30, 30}, {false, true}, 2, open, 0},
      {"so does Direct Selection", "directselect", {30, 30}, {false, true}, 2, open, 0},
      {"an embedded picture has nothing to open: a beep", "select", {80, 30}, {false, true}, 2, {}, 1},
      {"a shape is no image", "select", {130, 30}, {false, true}, 2, {}, 0},
      {"without Alt a double click does not ask", "select", {30, 30}, {}, 2, {}, 0},
      {"a single Alt click does not ask", "select", {30, 30}, {false, true}, 1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawCanvas canvas(art);
    WexoSkiaView& v = *canvas.view;
    std::vector<std::string> actions;
    int beeps = 0;
    v.onEditorAction = [&](const std::string& action) { actions.push_back(action); };
    v.onBeep = [&] { ++beeps; };
    // Switches the tool by name after the callbacks are in place, so that the same click can be
    // tried with both selection tools.
    v.setActiveTool(c.tool);
    const std::int64_t cursor = canvas.model.undoCursor();
    click(v, c.at, c.mods, c.clicks);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(beeps, c.beeps);
    // The undo position is compared just for the cases that asked or beeped.
    if (!c.actions.empty() || c.beeps > 0) {
      EXPECT_EQ(canvas.model.undoCursor(), cursor) << "asking changes nothing in the document";
    }
  }
}

}  // namespace skiabridge

// The Gradient tool on a real canvas: handles found where the object draws
// them, a drag previewed and committed as one step, new gradients on one
// object or across several, and what it refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/gradient_drag_tool.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// A rect with a box gradient from its left to its right edge, inside a
// group moved and scaled; two plain rects; a flat line.
constexpr const char* kArt =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
    "<defs><linearGradient id='g' x1='0' y1='0' x2='1' y2='0'><stop offset='0' stop-color='#f00'/>"
    "<stop offset='1' stop-color='#00f'/></linearGradient></defs>"
    "<g id='layer1'><title>Art</title><g transform='translate(10,10) scale(2)'>"
    "<rect data-wexo-nid='1' id='r' x='0' y='0' width='20' height='10' fill='url(#g)'/></g>"
    "<rect data-wexo-nid='2' id='a' x='100' y='10' width='20' height='20' fill='#123456'/>"
    "<rect data-wexo-nid='3' id='b' x='140' y='10' width='20' height='20' fill='#ff0000'/>"
    "<line data-wexo-nid='4' id='l' x1='100' y1='80' x2='180' y2='80' stroke='#000'/></g></svg>";

// Member order matters here: the view is built with the host's address, so the host is declared
// first and destroyed last. The constructor binds the loaded model and then runs what waits on the
// main queue before it chooses the tool. The destructor unbinds the model, which is a member too,
// while both still live.
struct Canvas {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  std::vector<std::string> failures;
  Canvas() {
    model.loadMasterSVG(kArt);
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    view->setFitZoom(1);
    view->onRasterToolFailure = [this](const std::string&, const std::string& why) { failures.push_back(why); };
    platform::drain_main_queue();
    view->setActiveTool("gradienttool");
  }
  ~Canvas() { view->setMasterModel(nullptr); }
  // Valid only while the gradient tool is the current one, because the result of toolAs is
  // dereferenced unchecked. The constructor sees to that, and the tests here do not change tools.
  GradientTool& tool() { return *view->toolAs<GradientTool>(); }
  // The camera matrix takes world units to device pixels. Dividing by the backing scale turns
  // those into the view points that the pointer calls take.
  WexoPoint at(double x, double y) const {
    const cairo_matrix_t m = view->cameraMatrix();
    const double s = view->backingScale();
    return {(m.xx * x + m.xy * y + m.x0) / s, (m.yx * x + m.yy * y + m.y0) / s};
  }
  // Goes by way of the midpoint, so the tool gets two drag events before the release. The queue is
  // drained at the end so that work posted to it has run before the caller checks anything.
  void drag(WexoPoint from, WexoPoint to, bool shift = false) {
    view->pointerDown(at(from.x, from.y), shift);
    view->pointerDragged(at((from.x + to.x) / 2, (from.y + to.y) / 2), shift);
    view->pointerDragged(at(to.x, to.y), shift);
    view->pointerUp(at(to.x, to.y), shift);
    platform::drain_main_queue();
  }
  // A missing element reads as "?", which keeps it apart from an element whose attribute is merely
  // empty.
  std::string attr(const char* id, const char* name) const {
    const svgscene::Node* n = svgscene::find_element_by_id(model.masterScene()->root, id);
    return n ? n->attr(name) : "?";
  }
};

}  // namespace

TEST(GradientTool, a_handle_drag_is_previewed_then_one_step_in_the_objects_own_box) {
  Canvas c;
  c.view->applySelectionNids({"1"});
  // The rect draws at 10..50 x 10..30: p2 (1, 0) is at world (50, 10),
  // through the group's matrix.
  c.view->pointerDown(c.at(50, 10));
  ASSERT_TRUE(c.tool().active());
  EXPECT_EQ(c.tool().key(), "p2");
  c.view->pointerDragged(c.at(40, 20));
  // Across the 40 wide box the pointer has come to (40 - 10) / 40 = 0.75.
  EXPECT_EQ(c.attr("g", "x2"), "0.75") << "the preview shows the drag";
  EXPECT_FALSE(c.model.canUndo()) << "and is no step";
  c.view->pointerUp(c.at(30, 30));
  EXPECT_EQ(c.model.undoLabel(), "Gradient Tool");
  EXPECT_EQ(c.model.undoCursor(), 1);
  // The release point counts, not only the last drag event: (30 - 10) / 40 gives 0.5 across and
  // (30 - 10) / 20 gives 1 down, though the last drag was at (40, 20).
  EXPECT_EQ(c.attr("g", "x2"), "0.5");
  EXPECT_EQ(c.attr("g", "y2"), "1");
  EXPECT_EQ(c.attr("g", "x1"), "0") << "the other end stays";
  // A press on the handle without a drag commits nothing.
  c.view->pointerDown(c.at(10, 10));
  EXPECT_EQ(c.tool().key(), "p1");
  c.view->pointerUp(c.at(10, 10));
  EXPECT_EQ(c.model.undoCursor(), 1);
}

TEST(GradientTool, shift_keeps_a_dragged_end_to_45_degrees_in_gradient_coordinates) {
  Canvas c;
  c.view->applySelectionNids({"1"});
  // From p1 (0, 0) towards (0.75, 0.9): the nearest 45 degree step.
  c.drag({50, 10}, {40, 28}, true);
  // Equal x2 and y2 are 45 degrees in the unit square of the box. On the canvas, where the box is
  // 40 by 20, the same line looks flatter, so a snap measured in world units would fail here.
  EXPECT_EQ(c.attr("g", "x2"), c.attr("g", "y2"));
}

TEST(GradientTool, plain_objects_get_a_new_gradient_from_their_colour_to_white) {
  struct Case {
    const char* what;
    std::vector<std::string> nids;
    WexoPoint from, to;
    const char* units;
  };
  const Case cases[] = {
      {"one object, in its box", {"2"}, {100, 20}, {120, 20}, "objectBoundingBox"},
      {"several, across them in user space", {"2", "3"}, {100, 20}, {160, 20}, "userSpaceOnUse"},
  };
  // Each case gets a canvas of its own, so the undo label and the fill come from that one drag.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Canvas c;
    c.view->applySelectionNids(k.nids);
    c.drag(k.from, k.to);
    ASSERT_EQ(c.model.undoLabel(), "Gradient Tool");
    const std::string fill = c.attr("a", "fill");
    ASSERT_EQ(fill.rfind("url(#", 0), 0u) << fill;
    // Cuts the five characters of "url(#" from the front and the closing bracket from the end:
    // "url(#g1)" has 8 characters, and substr(5, 2) leaves "g1".
    const std::string id = fill.substr(5, fill.size() - 6);
    const svgscene::Node* def = svgscene::find_element_by_id(c.model.masterScene()->root, id);
    ASSERT_NE(def, nullptr);
    // Box units are worked out anew for each object that uses the gradient, so one run of colour
    // across two objects needs user space units.
    EXPECT_EQ(def->attr("gradientUnits"), k.units);
    ASSERT_FALSE(def->children.empty());
    // The first stop takes the fill of the first selected object; in the second case the red of
    // the other rect does not count.
    EXPECT_EQ(def->children.front().attr("stop-color"), "#123456");
    if (k.nids.size() > 1) EXPECT_EQ(c.attr("b", "fill"), fill) << "one gradient across both";
  }
}

TEST(GradientTool, a_flat_object_is_refused_with_a_sentence) {
  Canvas c;
  c.view->applySelectionNids({"4"});
  c.drag({100, 80}, {180, 80});
  EXPECT_FALSE(c.model.canUndo());
  // A refusal arrives once, through the failure callback, and leaves no undo step. The line is 80
  // wide but has no height, so gradient box coordinates cannot be worked out for it.
  ASSERT_EQ(c.failures.size(), 1u);
  EXPECT_NE(c.failures[0].find("width or height"), std::string::npos);
  // The second drag starts on the edge of the first plain rect. With the selection emptied it
  // neither paints that rect nor makes a step, so the press does not pick an object by itself.
  c.view->applySelectionNids({});
  c.drag({100, 20}, {120, 20});
  EXPECT_FALSE(c.model.canUndo()) << "nothing selected, nothing to paint";
}

}  // namespace skiabridge

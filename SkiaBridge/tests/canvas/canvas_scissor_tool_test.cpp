// The scissors on a real canvas: the hover, a cut as one step, the lock on
// the pieces and what is never cut.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/scissor_tool.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// The counts below start from this art: two rects, with the one in the clip path included, and
// three paths. The path that is not shown and the locked one have the same x range as the open
// path, so a probe at x 140 differs in y alone.
constexpr const char* kArt =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
    "<defs><clipPath id='k'><rect id='hidden' x='100' y='60' width='40' height='30'/></clipPath></defs>"
    "<g id='layer1'><title>Art</title>"
    "<rect data-wexo-nid='1' id='r' x='20' y='20' width='40' height='40' fill='#f00' stroke='#000'/>"
    "<path data-wexo-nid='2' id='p' d='M 100 20 L 180 20' stroke='#000' fill='none'/>"
    "<path data-wexo-nid='3' id='off' d='M 100 40 L 180 40' stroke='#000' display='none'/>"
    "<path data-wexo-nid='4' id='fixed' d='M 100 50 L 180 50' stroke='#000' data-wexo-locked='true'/>"
    "</g></svg>";

// The host is declared before the view that points to it, so it is destroyed after it. The
// destructor unbinds the raw model pointer while the model still lives.
struct Canvas {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  Canvas() {
    model.loadMasterSVG(kArt);
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    view->setFitZoom(1);
    platform::drain_main_queue();
    view->setActiveTool("scissor");
  }
  ~Canvas() { view->setMasterModel(nullptr); }
  ScissorTool& tool() { return *view->toolAs<ScissorTool>(); }
  // A world point's view point, and a distance in view points as world units.
  WexoPoint at(double x, double y) const {
    // The camera matrix gives device pixels, and the pointer calls take view points, hence the
    // division by the backing scale. With xx 3, x0 10 and a scale of 2, world x 40 becomes (120 +
    // 10) / 2 = 65.
    const cairo_matrix_t m = view->cameraMatrix();
    const double s = view->backingScale();
    return {(m.xx * x + m.xy * y + m.x0) / s, (m.yx * x + m.yy * y + m.y0) / s};
  }
  // Reads xx alone, so it holds for a camera that scales both axes alike and does not turn.
  double units(double points) const { return points / (view->cameraMatrix().xx / view->backingScale()); }
  void click(double x, double y) {
    view->pointerDown(at(x, y));
    view->pointerUp(at(x, y));
    platform::drain_main_queue();
  }
  int count(const char* tag) const {
    int n = 0;
    // Walks from the scene's root with its own stack, so elements inside defs are counted too. The
    // stack holds pointers into the child lists, so the scene must not change during the walk.
    std::vector<const svgscene::Node*> stack{&model.masterScene()->root};
    while (!stack.empty()) {
      const svgscene::Node* node = stack.back();
      stack.pop_back();
      if (node->type == svgscene::NodeType::element && svgscene::local_name(node->tag) == tag) ++n;
      for (const svgscene::Node& c : node->children) stack.push_back(&c);
    }
    return n;
  }
};

}  // namespace

TEST(ScissorTool, reach_is_ten_view_points_of_the_outline_and_hidden_outlines_are_never_cut) {
  Canvas c;
  struct Case {
    const char* what;
    WexoPoint world;
    bool found;
  };
  // The first two rows sit on either side of the reach. The refused outlines are probed right on
  // their line, for example y 60 + 30 = 90 for the clip path's rect, so distance cannot be why
  // they are not found.
  const Case cases[] = {
      {"9 view points above the open path", {140, 20 - c.units(9)}, true},
      {"12 view points above it", {140, 20 - c.units(12)}, false},
      {"on the rect's edge", {40, 60}, true},
      {"the clip path's rect inside defs", {120, 90}, false},
      {"a path not shown", {140, 40}, false},
      {"a locked path", {140, 50}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c.view->mouseMoved(c.at(k.world.x, k.world.y));
    EXPECT_EQ(c.tool().hovered().found, k.found);
  }
  // The last row left nothing hovered, so a hover is made again first. Without it the check after
  // the exit would pass for no reason.
  c.view->mouseMoved(c.at(140, 22));
  ASSERT_TRUE(c.tool().hovered().found);
  c.view->mouseExited();
  EXPECT_FALSE(c.tool().hovered().found) << "leaving the view drops the hover";
}

TEST(ScissorTool, a_rect_opens_into_a_locked_path_and_a_second_click_splits_it) {
  Canvas c;
  const std::string before = *c.model.serializeMaster();
  c.click(40, 60);
  EXPECT_EQ(c.model.undoLabel(), "Cut path");
  EXPECT_EQ(c.model.undoCursor(), 1);
  EXPECT_EQ(c.count("rect"), 1) << "only the one in the clip path stays a rect";
  ASSERT_EQ(c.view->selection().size(), 1u);
  EXPECT_EQ(c.model.masterScene()->find(c.view->selection()[0])->attr("id"), "r") << "the path keeps the id";
  EXPECT_TRUE(c.tool().lockActive()) << "one piece: the cut goes on on it";
  // Locked: the open path beside it is not cut, and the click releases it.
  c.click(140, 20);
  EXPECT_EQ(c.model.undoCursor(), 1);
  EXPECT_FALSE(c.tool().lockActive());
  // The middle of the left edge, away from the first cut at the bottom edge. A cut inside an open
  // outline leaves two pieces: 3 + 2 = 5 paths.
  c.click(20, 40);
  EXPECT_EQ(c.model.undoCursor(), 2);
  EXPECT_EQ(c.count("path"), 5) << "the opened outline now in two, beside the three others";
  EXPECT_EQ(c.view->selection().size(), 2u);
  ASSERT_TRUE(c.model.undo());
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(*c.model.serializeMaster(), before) << "each cut one step, undone byte for byte";
}

TEST(ScissorTool, escape_an_undo_or_another_tool_release_the_lock) {
  Canvas c;
  c.click(40, 60);
  ASSERT_TRUE(c.tool().gestureOpen());
  c.tool().finishKey();
  EXPECT_FALSE(c.tool().lockActive()) << "Escape";
  EXPECT_FALSE(c.tool().hovered().found);
  // Puts the rect back, so the next click opens it again and takes a new lock.
  ASSERT_TRUE(c.model.undo());
  c.click(40, 60);
  ASSERT_TRUE(c.tool().lockActive());
  ASSERT_TRUE(c.model.undo());
  EXPECT_FALSE(c.tool().lockActive()) << "a piece undone out of the scene holds no lock";
  c.click(40, 60);
  ASSERT_TRUE(c.tool().lockActive());
  c.view->setActiveTool("select");
  // The scissors must be the active tool again before tool() is called, since it dereferences what
  // toolAs finds.
  c.view->setActiveTool("scissor");
  EXPECT_FALSE(c.tool().lockActive()) << "another tool";
}

}  // namespace skiabridge

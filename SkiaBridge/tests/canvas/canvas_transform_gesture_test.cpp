// The transform gestures on a real canvas: the cage's grips and rotate
// zones, the ghost and pivot in drawn pixels, and the steps they commit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "SkiaBridge/canvas-tools/tool_catalogue.h"
#include "SkiaBridge/canvas-tools/transform_gesture.h"
#include "SkiaBridge/canvas-tools/transform_tool.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Object a covers 40..80 by 20..60 with its centre at (60, 40). Object b is turned 10 degrees
// about its own centre (130, 30), so its world box is wider than its 20 by 20 and its transform is
// not empty.
constexpr const char* kArt =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
    "<rect data-wexo-nid='1' id='a' x='40' y='20' width='40' height='40' fill='#f00'/>"
    "<rect data-wexo-nid='2' id='b' x='120' y='20' width='20' height='20' fill='#0f0' transform='rotate(10 130 30)'/>"
    "</g></svg>";

// Counts the commits the view reports, so the tests can tell a gesture that made a step from one
// that did not. The callback captures this, so a Canvas has to stay where it was built.
struct Canvas {
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  int commits = 0;
  explicit Canvas(const char* art = kArt) {
    model.loadMasterSVG(art);
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    view->setFitZoom(1);
    view->onMasterCommit = [this] { ++commits; };
    platform::drain_main_queue();
  }
  ~Canvas() { view->setMasterModel(nullptr); }
  WexoPoint at(double x, double y) const {
    const cairo_matrix_t m = view->cameraMatrix();
    const double s = view->backingScale();
    return {(m.xx * x + m.xy * y + m.x0) / s, (m.yx * x + m.yy * y + m.y0) / s};
  }
  // Searches the whole svg by id, without relying on nids. An element that is missing gives "?",
  // while a missing attribute reads as an empty string, so a check for no transform cannot pass by
  // failing to find the element.
  std::string attr(const char* id, const char* name) const {
    const svgscene::Node* root = model.masterScene()->svg_root();
    std::vector<const svgscene::Node*> stack{root};
    while (!stack.empty()) {
      const svgscene::Node* n = stack.back();
      stack.pop_back();
      if (n->attr("id") == id) return n->attr(name);
      for (const svgscene::Node& c : n->children) stack.push_back(&c);
    }
    return "?";
  }
  // The drawn pixels within a device pixel of a world point, in a new frame.
  std::vector<std::uint32_t> pixelsNear(double x, double y) {
    // Draws first, so the pixels show the present state. The nine values come in a fixed order, so
    // two results for the same point under the same camera can be compared whole. Taking the
    // neighbours in catches a thin line that falls one pixel beside the point.
    view->renderNow();
    const WexoPoint p = at(x, y);
    const double s = view->backingScale();
    std::vector<std::uint32_t> out;
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        out.push_back(testing::frame_pixel(view->presentedFrame(), static_cast<int>(p.x * s) + dx,
                                           static_cast<int>(p.y * s) + dy));
      }
    }
    return out;
  }
};

// What the cage answers for a press at a world point: 1 a resize grip, 2 a
// rotate zone, 3 the centre grip, 0 nothing, with the grip's name.
struct GripCase {
  const char* what;
  WexoPoint world;
  int part;
  const char* dir;
};

// The grip's name is compared for hits alone, because a miss need not set it. The string is new in
// each row, so no name is carried over from the row before.
void expect_grips(const Canvas& c, const std::vector<GripCase>& cases) {
  for (const GripCase& k : cases) {
    SCOPED_TRACE(k.what);
    std::string dir;
    EXPECT_EQ(c.view->selectionHost().cageGripAt(c.at(k.world.x, k.world.y), &dir), k.part);
    if (k.part != 0) EXPECT_EQ(dir, k.dir);
  }
}

}  // namespace

TEST(CanvasTransformGesture, the_cage_grips_and_rotate_zones_are_found_in_view_points) {
  Canvas c;
  WexoSkiaView& v = *c.view;
  v.applySelectionNids({"1"});
  // At zoom 1 a view point is one world unit here only if the fit says so:
  // the table is in world units mapped through the camera.
  const double u = 1 / (v.cameraMatrix().xx / v.backingScale());
  // The offsets show the shape of each reach. A grip answers at 6 by 6 view points, 8.5 along the
  // diagonal, so its 6.5 is measured on each axis, and the centre grip at 5 by 5 is alike. The
  // rotate zone answers at 8 by 8, or 11.3 straight across, but not at 11 by 11, or 15.6, though
  // 11 is less than 14 on either axis: its limit is a straight distance.
  expect_grips(c, {
      {"the east grip", {80, 40}, 1, "e"},
      {"within 6.5 view points", {80 + 6 * u, 40 - 6 * u}, 1, "e"},
      {"the south-west corner", {40, 60}, 1, "sw"},
      {"outside a corner, the rotate zone", {80 + 8 * u, 20 - 8 * u}, 2, "ne"},
      {"past 14 view points, nothing", {80 + 11 * u, 60 + 11 * u}, 0, ""},
      {"inside the cage, no zone", {70, 30}, 0, ""},
      {"the centre grip", {60, 40}, 3, "move"},
      {"within 5.5 view points of the centre", {60 + 5 * u, 40 + 5 * u}, 3, "move"},
      {"past 5.5 view points, nothing", {60, 40 - 6 * u}, 0, ""},
  });
  v.applySelectionNids({"1", "2"});
  const svgscene::Rect both = v.selectionWorldBBox();
  std::string dir;
  EXPECT_EQ(v.selectionHost().cageGripAt(c.at((both.x0 + both.x1) / 2, (both.y0 + both.y1) / 2), &dir), 3)
      << "two objects keep the centre grip";
  // The same offset from a corner that found the zone for one object above, so the number of
  // objects is the difference.
  EXPECT_EQ(v.selectionHost().cageGripAt(c.at(both.x1 + 8 * u, both.y0 - 8 * u), &dir), 0) << "two objects have no rotate zone";
  v.setActiveTool("directselect");
  EXPECT_EQ(v.selectionHost().cageGripAt(c.at(40, 60), &dir), 0) << "no grips for the direct selection";
}

TEST(CanvasTransformGesture, a_press_on_the_centre_grip_moves_the_selection_and_keys_pick_instead) {
  // The middle of two objects is empty canvas: a plain press there moves
  // them both; with Shift it starts a marquee that keeps them.
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift ? "shift" : "plain");
    Canvas c;
    WexoSkiaView& v = *c.view;
    v.setActiveTool("select");
    v.applySelectionNids({"1", "2"});
    const svgscene::Rect both = v.selectionWorldBBox();
    // Object b's world box begins near x 118 and object a ends at 80, so this point, near x 91,
    // lies on neither. A press there can reach the selection through the centre grip alone.
    const WexoPoint centre = c.at((both.x0 + both.x1) / 2, (both.y0 + both.y1) / 2);
    ASSERT_TRUE(v.pointerDown(centre, shift));
    EXPECT_EQ(v.toolAs<SelectTool>()->move().pending(), !shift);
    EXPECT_EQ(v.toolAs<SelectTool>()->marquee().shown(), shift);
    EXPECT_EQ(v.selection().size(), 2u);
    v.pointerDragged({centre.x + 20, centre.y}, shift);
    v.pointerUp({centre.x + 20, centre.y}, shift);
    EXPECT_EQ(c.commits, shift ? 0 : 1);
    // Measured on the box of the whole selection, which shows that both objects moved. The drag is
    // 20 view points, so the expected distance is 20 divided by the view points per world unit.
    const double moved = v.selectionWorldBBox().x0 - both.x0;
    EXPECT_NEAR(moved, shift ? 0 : 20 / (v.cameraMatrix().xx / v.backingScale()), 1e-6);
  }
}

TEST(CanvasTransformGesture, a_point_drag_in_a_path_edit_tells_the_window_of_its_step) {
  // The window refreshes its undo titles from this report.
  Canvas c("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
           "<path data-wexo-nid='1' id='p' d='M 20 20 L 80 20 L 80 60' fill='none' stroke='#000'/></g></svg>");
  WexoSkiaView& v = *c.view;
  v.setActiveTool("directselect");
  // The lookup goes by the id attribute, but enterOn wants the scene's own node id. The pointer is
  // not used after the edit starts.
  const svgscene::Node* path = find_by_id_attribute(c.model.masterScene()->root, "p");
  ASSERT_NE(path, nullptr);
  ASSERT_TRUE(v.toolAs<SelectTool>()->pathEditGesture().enterOn(path->id));
  // The cursor is read after entering the edit, so what follows counts the drag alone.
  const std::int64_t cursor = c.model.undoCursor();
  // The middle one of the path's three anchors. It is moved by 10 view points on both axes, in two
  // drag events that must still make one step.
  const WexoPoint anchor = c.at(80, 20);
  ASSERT_TRUE(v.pointerDown(anchor));
  v.pointerDragged({anchor.x + 5, anchor.y + 5});
  v.pointerDragged({anchor.x + 10, anchor.y + 10});
  v.pointerUp({anchor.x + 10, anchor.y + 10});
  ASSERT_EQ(c.model.undoCursor(), cursor + 1) << "the drag is one step";
  EXPECT_EQ(c.commits, 1);
  // A click that changes nothing reports nothing.
  v.pointerDown(c.at(20, 20));
  v.pointerUp(c.at(20, 20));
  EXPECT_EQ(c.model.undoCursor(), cursor + 1);
  EXPECT_EQ(c.commits, 1);
}

// Each row gives two boxes: the bare geometry and the cage around the ink. A stroke 10 wide on the
// outline adds 5 on each side, so 40..80 becomes 35..85, while one set outside adds all 10 and
// gives 30..90. In the scaled group the width 4 counts as 8, so 4 is added. The flat line grows by
// 3 at its ends as well as above and below, so its cage has an area.
TEST(CanvasTransformGesture, the_cage_holds_the_ink_of_stroked_shapes) {
  struct Case {
    const char* what;
    const char* body;
    svgscene::Rect geometry, cage;
  };
  const Case cases[] = {
      {"half the stroke on every side", "<rect x='40' y='20' width='40' height='40' stroke='#000' stroke-width='10'/>",
       {40, 20, 80, 60}, {35, 15, 85, 65}},
      {"a stroke inside stays within", "<rect x='40' y='20' width='40' height='40' stroke='#000' stroke-width='10' "
       "data-wexo-stroke-align='inside'/>", {40, 20, 80, 60}, {40, 20, 80, 60}},
      {"a stroke outside reaches its whole width", "<rect x='40' y='20' width='40' height='40' stroke='#000' "
       "stroke-width='10' data-wexo-stroke-align='outside'/>", {40, 20, 80, 60}, {30, 10, 90, 70}},
      {"no stroke, whatever its width", "<rect x='40' y='20' width='40' height='40' stroke='none' stroke-width='10'/>",
       {40, 20, 80, 60}, {40, 20, 80, 60}},
      {"a stroke scaled with its group", "<g transform='scale(2)'><rect x='20' y='10' width='20' height='20' "
       "stroke='#000' stroke-width='4'/></g>", {40, 20, 80, 60}, {36, 16, 84, 64}},
      {"a flat line still has ink", "<line x1='40' y1='50' x2='100' y2='50' stroke='#000' stroke-width='6'/>",
       {40, 50, 100, 50}, {37, 47, 103, 53}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The shape is wrapped in a group that carries the nid, so one selection call serves every
    // row, including the one that brings its own group. The cage then has to be found from the
    // shapes inside the selected group.
    const std::string art = std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'>"
                                        "<g id='layer1'><title>Art</title><g data-wexo-nid='1'>") +
                            k.body + "</g></g></svg>";
    Canvas c(art.c_str());
    WexoSkiaView& v = *c.view;
    v.applySelectionNids({"1"});
    c.view->renderNow();
    const svgscene::Rect geometry = v.selectionWorldBBox();
    const svgscene::Rect cage = v.selectionCageBoxWorld();
    // Pairs each box with its expected one, so both are held to the same tolerance on all four
    // sides.
    for (const auto& [got, want] : {std::pair{geometry, k.geometry}, std::pair{cage, k.cage}}) {
      EXPECT_NEAR(got.x0, want.x0, 1e-9);
      EXPECT_NEAR(got.y0, want.y0, 1e-9);
      EXPECT_NEAR(got.x1, want.x1, 1e-9);
      EXPECT_NEAR(got.y1, want.y1, 1e-9);
    }
  }
}

// A text is held by the box it is laid out in (its advances, ascent and
// descent), the box its hits and its edit frame use, not its glyphs' ink: a
// trailing space widens it, and a selection with a shape holds both.
TEST(CanvasTransformGesture, the_selection_box_holds_a_text_as_laid_out) {
  Canvas c("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
           "<g transform='translate(10 5) scale(2)'><text data-wexo-nid='1' id='t' x='10' y='20' font-size='12' "
           "xml:space='preserve'>Ho  </text></g>"
           "<rect data-wexo-nid='2' x='150' y='60' width='10' height='10' fill='#f00' stroke='#000' "
           "stroke-width='4'/></g></svg>");
  WexoSkiaView& v = *c.view;
  // The expected box comes from the canvas's own text measure, since the width depends on the font
  // at hand. The test then asks that the selection agrees with it, not that it has certain
  // numbers.
  svgscene::Rect laid;
  const svgscene::Node* text = nullptr;
  for (const svgscene::Node* n : {c.model.masterScene()->svg_root()}) {
    std::vector<const svgscene::Node*> stack{n};
    while (!stack.empty()) {
      const svgscene::Node* m = stack.back();
      stack.pop_back();
      if (m->attr("id") == "t") text = m;
      for (const svgscene::Node& k : m->children) stack.push_back(&k);
    }
  }
  ASSERT_NE(text, nullptr);
  // The measure is asked for by node id and can fail, and an unset box would make the comparisons
  // below meaningless.
  ASSERT_TRUE(v.textMeasures().textWorldBBoxFor(text->id, &laid));
  // For the text alone both boxes are the same: no ink margin is added to a text. With the square,
  // the right and bottom come from it, 160 and 70, and its stroke of 4 takes the cage 2 further to
  // 162 and 72. The left and top stay the text's in both.
  const struct {
    const char* what;
    std::vector<std::string> nids;
    svgscene::Rect box, cage;
  } cases[] = {
      {"the text alone", {"1"}, laid, laid},
      {"the text and a stroked square", {"1", "2"}, {laid.x0, laid.y0, 160, 70}, {laid.x0, laid.y0, 162, 72}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    v.applySelectionNids(k.nids);
    v.renderNow();
    for (const auto& [got, want] : {std::pair{v.selectionWorldBBox(), k.box}, std::pair{v.selectionCageBoxWorld(), k.cage}}) {
      EXPECT_NEAR(got.x0, want.x0, 1e-9);
      EXPECT_NEAR(got.y0, want.y0, 1e-9);
      EXPECT_NEAR(got.x1, want.x1, 1e-9);
      EXPECT_NEAR(got.y1, want.y1, 1e-9);
    }
  }
}

TEST(CanvasTransformGesture, the_box_and_its_grips_sit_on_the_ink_of_a_thick_stroke) {
  // Stroked 30 wide: geometry 40..80 by 20..60, ink 25..95 by 5..75.
  Canvas c("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
           "<rect data-wexo-nid='1' id='a' x='40' y='20' width='40' height='40' fill='#f00' stroke='#000' "
           "stroke-width='30'/></g></svg>");
  WexoSkiaView& v = *c.view;
  // The selected outline would be drawn at x 80 as well, right where the test expects no change.
  v.options().setSelectionEdgesHidden(true);
  const double u = 1 / (v.cameraMatrix().xx / v.backingScale());
  // The stroke reaches 15 world units past the outline. If that were no more than 8 view points, a
  // handle on the ink's edge and one on the outline's edge could not be told apart.
  ASSERT_GT(15, 8 * u) << "the stroke's reach must show beyond the grips' reach";
  // Both places are recorded before the selection, because the stroke and the fill already colour
  // them. Any change afterwards is the selection's drawing.
  const std::vector<std::uint32_t> bareInk = c.pixelsNear(95, 40);
  const std::vector<std::uint32_t> bareGeometry = c.pixelsNear(80, 40);
  v.applySelectionNids({"1"});
  EXPECT_NE(c.pixelsNear(95, 40), bareInk) << "the box and the east handle at the ink's edge";
  EXPECT_EQ(c.pixelsNear(80, 40), bareGeometry) << "nothing drawn at the outline's edge, inside the stroke";
  expect_grips(c, {
      {"the east grip on the ink", {95, 40}, 1, "e"},
      {"the north-west corner of the ink", {25, 5}, 1, "nw"},
      {"the outline's corner is inside the cage", {80, 60}, 0, ""},
      {"the rotate zone beyond the ink's corner", {95 + 8 * u, 75 + 8 * u}, 2, "se"},
  });
}

TEST(CanvasTransformGesture, a_grip_drag_shows_the_ghost_and_commits_one_scale_by_geometry) {
  Canvas c;
  WexoSkiaView& v = *c.view;
  v.applySelectionNids({"1"});
  const std::string before = *c.model.serializeMaster();
  // Right of the square and empty, so a change here can come from the ghost alone.
  const std::vector<std::uint32_t> bare = c.pixelsNear(100, 50);
  v.pointerDown(c.at(80, 40));
  // Half way, the ghost's right edge is at 90 and still short of the probe at 100. This shows that
  // the edge follows the pointer and does not jump.
  v.pointerDragged(c.at(90, 40));
  EXPECT_EQ(c.pixelsNear(100, 50), bare) << "the ghost is not there yet";
  v.pointerDragged(c.at(100, 40));
  EXPECT_NE(c.pixelsNear(100, 50), bare) << "the ghost's right edge follows the pointer";
  EXPECT_EQ(c.model.undoCursor(), 0) << "the document waits for the release";
  v.pointerUp(c.at(100, 40));
  platform::drain_main_queue();
  EXPECT_EQ(c.model.undoLabel(), "Scale");
  EXPECT_EQ(c.commits, 1);
  // The east grip went from 80 to 100 while the west edge stayed at 40. The width is 100 - 40 = 60
  // and x is unchanged.
  EXPECT_EQ(c.attr("a", "width"), "60");
  EXPECT_EQ(c.attr("a", "x"), "40");
  EXPECT_EQ(c.attr("a", "transform"), "") << "a plain rect is rewritten, not wrapped";
  // A single undo must bring the whole text back, so the rewritten width left nothing else behind.
  ASSERT_TRUE(c.model.undo());
  EXPECT_EQ(*c.model.serializeMaster(), before);
}

TEST(CanvasTransformGesture, a_resize_reports_its_ink_box_with_the_strokes_margins) {
  // A 40 × 40 square with a 10-wide stroke: 5 of ink outside each edge.
  Canvas c("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>Art</title>"
           "<rect data-wexo-nid='1' id='a' x='40' y='20' width='40' height='40' fill='#f00' stroke='#000' "
           "stroke-width='10'/></g></svg>");
  WexoSkiaView& v = *c.view;
  v.applySelectionNids({"1"});
  double x = 0, w = 0, h = 0;
  // Keeps the last active report and ignores the closing one, whose numbers would otherwise
  // replace those of the drag.
  v.onLiveMetrics = [&](bool active, double bx, double, double bw, double bh, double, bool) {
    if (active) x = bx, w = bw, h = bh;
  };
  const svgscene::Rect cage = v.selectionCageBoxWorld();
  ASSERT_NEAR(cage.x1, 85, 1e-6) << "the cage is on the ink";
  // The press is on the cage's edge at x 85, not on the outline's at 80, because the grips sit on
  // the ink.
  v.pointerDown(c.at(cage.x1, (cage.y0 + cage.y1) / 2));
  v.pointerDragged(c.at(cage.x1 + 10, (cage.y0 + cage.y1) / 2));
  v.pointerDragged(c.at(cage.x1 + 20, (cage.y0 + cage.y1) / 2));
  v.pointerUp(c.at(cage.x1 + 20, (cage.y0 + cage.y1) / 2));
  // Strokes scale with the objects here, so the margins grow with the drag.
  EXPECT_LE(x, 35 + 1e-6) << "the stroke's margin stays left of the outline";
  // The pointer goes 20 to the right, so an outline box would be near 60 wide. The report has to
  // be larger by the stroke's margins.
  EXPECT_GT(w, 40 + 20) << "wider than the outline box";
  EXPECT_GE(h, 50 - 1e-6) << "the ink's height, not the outline's 40";

  struct Case {
    const char* what;
    svgscene::Rect live, base, ink;
    double f;
    svgscene::Rect want;
  };
  // The margins are how far the ink reaches past the base box: 1 left, 2 above, 3 right and 4
  // below in the first two rows. Put on a live box of 0..20 by 0..10 they give -1, -2, 23 and 14.
  // With a factor of 2 they double, giving -2, -4, 26 and 18. An empty ink box adds nothing.
  const Case cases[] = {
      {"margins kept", {0, 0, 20, 10}, {0, 0, 10, 10}, {-1, -2, 13, 14}, 1, {-1, -2, 23, 14}},
      {"margins scaled", {0, 0, 20, 10}, {0, 0, 10, 10}, {-1, -2, 13, 14}, 2, {-2, -4, 26, 18}},
      {"flipped stays ordered", {-20, 0, 0, 10}, {0, 0, 10, 10}, {-1, 0, 11, 10}, 1, {-21, 0, 1, 10}},
      {"no ink: the live box", {0, 0, 20, 10}, {0, 0, 10, 10}, {}, 1, {0, 0, 20, 10}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Called directly with plain boxes, so the rule is checked without a camera or a drag in
    // between.
    const svgscene::Rect got = gesture_ink_box(k.live, k.base, k.ink, k.f);
    EXPECT_NEAR(got.x0, k.want.x0, 1e-9);
    EXPECT_NEAR(got.y0, k.want.y0, 1e-9);
    EXPECT_NEAR(got.x1, k.want.x1, 1e-9);
    EXPECT_NEAR(got.y1, k.want.y1, 1e-9);
  }
}

TEST(CanvasTransformGesture, a_rotate_zone_drag_turns_the_object_about_its_centre) {
  Canvas c;
  WexoSkiaView& v = *c.view;
  v.applySelectionNids({"1"});
  const double u = 1 / (v.cameraMatrix().xx / v.backingScale());
  // From beside the ne corner a quarter turn round to beside se.
  v.pointerDown(c.at(80 + 9 * u, 20 - 2 * u));
  // A point on the way round the right side, so the drag passes along the turn instead of jumping
  // to its end.
  v.pointerDragged(c.at(85, 40));
  // From the centre the press is at (20 + 9u, -20 - 2u). A quarter turn takes that to (20 + 2u, 20
  // + 9u), which is this point, so the drag is 90 degrees whatever the camera's scale.
  v.pointerDragged(c.at(80 + 2 * u, 60 + 9 * u));
  v.pointerUp(c.at(80 + 2 * u, 60 + 9 * u));
  EXPECT_EQ(c.model.undoLabel(), "Transform");
  const std::string t = c.attr("a", "transform");
  // rfind with position 0 asks whether the text starts with this. The angle is left out of the
  // check, because its digits could carry a rounding rest.
  EXPECT_EQ(t.rfind("rotate(", 0), 0u) << t;
  EXPECT_NE(t.find(" 60 40)"), std::string::npos) << "about the centre: " << t;
  const svgscene::Rect box = v.selectionWorldBBox();
  EXPECT_NEAR((box.x0 + box.x1) / 2, 60, 1e-6) << "about the centre";
  EXPECT_NEAR((box.y0 + box.y1) / 2, 40, 1e-6);
}

TEST(CanvasTransformGesture, the_transform_tools_draw_their_pivot_and_are_tools_of_vector_windows) {
  for (const char* name : {"xscale", "xrotate", "xshear", "xreflect"}) {
    // The second argument says whether the picture is a raster image.
    EXPECT_TRUE(canvas_handles_tool(name, false)) << name;
    EXPECT_FALSE(canvas_handles_tool(name, true)) << name << " does nothing on a raster image";
  }
  Canvas c;
  WexoSkiaView& v = *c.view;
  v.applySelectionNids({"1"});
  const double u = 1 / (v.cameraMatrix().xx / v.backingScale());
  // Both places are recorded while the selection tool is still active: one for the pivot marker
  // and one below the object for the mirror axis. The first is 4 view points beside the centre.
  const std::vector<std::uint32_t> centre = c.pixelsNear(60 + 4 * u, 40);
  const std::vector<std::uint32_t> below = c.pixelsNear(60, 95);
  v.setActiveTool("xreflect");
  ASSERT_NE(v.toolAs<TransformTool>(), nullptr);
  EXPECT_NE(c.pixelsNear(60 + 4 * u, 40), centre) << "the idle pivot marker at the centre";
  // Mirror across the vertical through the centre: a drag straight down.
  v.pointerDown(c.at(60, 70));
  v.pointerDragged(c.at(60, 70 + 0.3 * u));
  EXPECT_EQ(c.pixelsNear(60, 95), below) << "no axis before the pointer has gone 2 device pixels";
  v.pointerDragged(c.at(60, 80));
  v.pointerDragged(c.at(60, 90));
  // The probe at y 95 lies beyond the pointer at 90, so the axis is seen to go on past the drag.
  EXPECT_NE(c.pixelsNear(60, 95), below) << "the mirror axis crosses the view";
  v.pointerUp(c.at(60, 90));
  EXPECT_EQ(c.model.undoLabel(), "Reflect");
  const svgscene::Rect box = v.selectionWorldBBox();
  // The square is the same on both sides of x 60, so mirroring it there leaves its box at 40..80.
  // An axis in any other place would have moved the box.
  EXPECT_NEAR(box.x0, 40, 1e-6);
  EXPECT_NEAR(box.x1, 80, 1e-6);
  // Alt places the pivot; the context menu's Reset Pivot brings it back.
  TransformTool& tool = *v.toolAs<TransformTool>();
  // Pressed and let go at one point with Alt, the last flag. That places the pivot and transforms
  // nothing.
  v.pointerDown(c.at(10, 10), false, true);
  v.pointerUp(c.at(10, 10), false, true);
  WexoPoint p;
  ASSERT_TRUE(tool.pivot(&p));
  EXPECT_NEAR(p.x, 10, 1e-6);
  // The command must find the active tool's pivot and send it back to the selection's centre (60,
  // 40).
  ASSERT_TRUE(v.vectorCommands().runContextCommand("reset_pivot", 0));
  ASSERT_TRUE(tool.pivot(&p));
  EXPECT_NEAR(p.x, 60, 1e-6);
  EXPECT_NEAR(p.y, 40, 1e-6);
  // The last step is still the reflection from before, so neither placing nor resetting the pivot
  // added one.
  EXPECT_EQ(c.model.undoLabel(), "Reflect") << "resetting the pivot is no edit";
}

TEST(CanvasTransformGesture, the_pivot_marker_leaves_while_a_ghost_is_shown) {
  for (const char* name : {"xscale", "xrotate", "xshear", "xreflect"}) {
    SCOPED_TRACE(name);
    Canvas c;
    WexoSkiaView& v = *c.view;
    v.applySelectionNids({"1"});
    const double u = 1 / (v.cameraMatrix().xx / v.backingScale());
    // Beside the centre (60, 40), under the marker's cross and clear of the
    // ghost's outline and the mirror axis.
    const std::vector<std::uint32_t> bare = c.pixelsNear(60 + 4 * u, 40);
    v.setActiveTool(name);
    // This has to hold first. If the marker did not show at this place, its absence during the
    // drag would prove nothing.
    ASSERT_NE(c.pixelsNear(60 + 4 * u, 40), bare) << "the idle marker";
    // The press is well away from the centre and the drag goes both across and down, so the same
    // points give all four tools something to do.
    v.pointerDown(c.at(60 + 12 * u, 40 + 10 * u));
    v.pointerDragged(c.at(60 + 14 * u, 40 + 14 * u));
    v.pointerDragged(c.at(60 + 16 * u, 40 + 18 * u));
    // Until the tool counts as moved there may be no ghost, and the marker would rightly still be
    // there.
    ASSERT_TRUE(v.toolAs<TransformTool>()->moved());
    EXPECT_EQ(c.pixelsNear(60 + 4 * u, 40), bare) << "no marker over the ghost";
    v.pointerUp(c.at(60 + 16 * u, 40 + 18 * u));
    EXPECT_EQ(c.commits, 1);
    EXPECT_NE(c.pixelsNear(60 + 4 * u, 40), bare) << "the marker is back after the release";
  }
}

TEST(CanvasTransformGesture, a_rotation_goes_in_front_of_the_transform_as_rotate_text) {
  Canvas c;
  WexoSkiaView& v = *c.view;
  v.applySelectionNids({"2"});
  v.setActiveTool("xrotate");
  TransformTool& tool = *v.toolAs<TransformTool>();
  // Set directly in world units, away from object b's centre, so a rotation about the wrong point
  // would show in the text.
  tool.placePivot({50, 40});
  // From right of the pivot to below-right of it, Shift: 45 degrees.
  v.pointerDown(c.at(90, 40), true);
  // On the way the angle from the pivot is about 30 degrees. At the release the pointer is 30
  // right and 30 below, exactly 45, so Shift's steps do not alter the final angle.
  v.pointerDragged(c.at(85, 60), true);
  v.pointerDragged(c.at(80, 70), true);
  v.pointerUp(c.at(80, 70), true);
  EXPECT_EQ(c.model.undoLabel(), "Transform");
  // The new rotation stands in front, so it applies after the object's own and turns the finished
  // shape about (50, 40). The old text is kept as written, not merged into a matrix.
  EXPECT_EQ(c.attr("b", "transform"), "rotate(45 50 40) rotate(10 130 30)");
}

TEST(CanvasTransformGesture, convert_to_path_keeps_the_place_the_id_and_the_styling) {
  // Built by hand, not with Canvas, so the test has to unbind the model itself at the end. The
  // host and the model are declared first and so outlive the view.
  testing::CanvasTestHost host;
  WexoSkiaModel model;
  model.loadMasterSVG("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 100'><g id='layer1'><title>A</title>"
                      "<rect data-wexo-nid='1' id='first' x='0' y='0' width='5' height='5'/>"
                      "<circle data-wexo-nid='2' cx='50' cy='50' r='20' fill='#f00' stroke='#00f' "
                      "fill-rule='evenodd' transform='rotate(5)' class='k'/>"
                      "<rect data-wexo-nid='3' id='last' x='0' y='0' width='5' height='5'/></g></svg>");
  // The circle has no id, and the two rects around it mark its place in the layer. Nid 2 is given
  // in the source, so the lookup below can rely on it.
  model.masterSeedUnmarkedNids();
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  view->setMasterModel(&model);
  platform::drain_main_queue();
  // Taken after the nids are seeded, since the undo at the end returns to this state and not to
  // the loaded source.
  const std::string before = *model.serializeMaster();
  const std::vector<std::uint64_t> ids = model.masterNodeIdsForNids({"2"});
  ASSERT_EQ(ids.size(), 1u);
  // Returns the node id of the new path, or 0 when nothing was converted, as the call with an id
  // that is not in the scene shows further down.
  const std::uint64_t path = view->toolRoles().paths.convertLeafToPath(ids[0]);
  ASSERT_NE(path, 0u);
  EXPECT_EQ(model.undoLabel(), "Convert to Path");
  // Looked up by the returned id, because the circle's own node has been replaced.
  const svgscene::Node* p = model.masterScene()->find(path);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(svgscene::local_name(p->tag), "path");
  EXPECT_FALSE(p->attr("d").empty());
  for (const char* kept : {"fill", "stroke", "fill-rule", "transform", "class"}) {
    EXPECT_FALSE(p->attr(kept).empty()) << kept << " stays";
  }
  // The circle's geometry now lives in d, so its old attributes must not stay on the path.
  for (const char* gone : {"cx", "cy", "r"}) EXPECT_TRUE(p->attr(gone).empty()) << gone << " goes";
  EXPECT_FALSE(p->attr("id").empty()) << "an element without an id gets one";
  EXPECT_FALSE(p->attr("data-wexo-nid").empty());
  EXPECT_NE(p->attr("data-wexo-nid"), "2") << "a nid of its own";
  // The new path takes over the selection, so a following command acts on it.
  ASSERT_EQ(view->selection(), (std::vector<std::uint64_t>{path}));
  std::uint64_t parent = 0;
  std::size_t index = 0;
  ASSERT_TRUE(model.masterScene()->find_parent_index(path, &parent, &index));
  const svgscene::Node* layer = model.masterScene()->find(parent);
  ASSERT_NE(layer, nullptr);
  // Needed before index - 1 is used: the index is unsigned, and 0 would wrap round to a huge
  // number.
  ASSERT_GT(index, 0u);
  EXPECT_EQ(layer->children[index - 1].attr("id"), "first") << "at the circle's place";
  EXPECT_EQ(view->toolRoles().paths.convertLeafToPath(424242), 0u);
  ASSERT_TRUE(model.undo());
  // The replaced circle, its place and its missing id all come back with a single undo.
  EXPECT_EQ(*model.serializeMaster(), before);
  view->setMasterModel(nullptr);
}

}  // namespace skiabridge

// The canvas's role hosts on their own, each over what it reads of the
// canvas: the picker over a scene made here and a stub view, the drawing
// host handing what the tools made to the window's sinks, and the
// selection telling the window only what it has not heard.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas_drawing_host.h"
#include "SkiaBridge/canvas_picking.h"
#include "SkiaBridge/canvas_selection.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "SkiaBridge/master_model_ref.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace skiabridge {

namespace {

// A view at one device pixel per world unit that shows a scene or not.
class StubView : public ToolView {
 public:
  WexoPoint gridSnap(WexoPoint world) const override { return world; }
  const WexoSnapConfig& snapConfig() const override { return snap_; }
  double viewPointsPerUnit() const override { return 1; }
  double backingScale() const override { return 1; }
  bool leftButtonDown() const override { return false; }
  bool attachedToHost() const override { return true; }
  bool sceneShown() const override { return shown; }
  void setNeedsRender() override {}
  void renderNow() override {}
  void presentFromCache() override {}
  void markFullRedraw() override { ++fullRedraws; }
  void overlayAnimationChanged() override {}
  float antsPhaseForCycle(double) const override { return 0; }
  void clearMovePreviewPictures() override {}
  LiveInfoBox& liveInfo() override { return live_; }

  bool shown = true;
  int fullRedraws = 0;

 private:
  WexoSnapConfig snap_;
  LiveInfoBox live_{nullptr};
};

constexpr const char* kArt =
    "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='200'>"
    "<g id='layer'><g id='group'><rect id='box' x='10' y='10' width='20' height='20' fill='red'/></g>"
    "<path id='rail' d='M0 100 L100 100' stroke='black' fill='none'/>"
    "<text><textPath xlink:href='#rail'>on the rail</textPath></text></g></svg>";

struct PickingFixture {
  PickingFixture() : scene(svgscene::parse_svg(kArt)) { scenePointer = &scene; }
  std::uint64_t id(const char* name) const {
    const svgscene::Node* node = find_by_id_attribute(scene.root, name);
    return node ? node->id : 0;
  }
  StubView view;
  svgscene::Scene scene;
  svgscene::Scene* scenePointer = nullptr;
  std::unique_ptr<svgscene::HitIndex> hit;
  MasterModelRef master;
  CanvasPicking picking{view, scenePointer, hit, master};
};

TEST(CanvasPicking, reads_the_scene_the_canvas_holds_at_each_call) {
  PickingFixture f;
  ASSERT_NE(f.id("box"), 0u);
  EXPECT_TRUE(f.picking.nodeExists(f.id("box")));
  EXPECT_FALSE(f.picking.nodeExists(424242));
  EXPECT_EQ(f.picking.objectPath(f.id("box")), (std::vector<std::uint64_t>{f.id("box"), f.id("group")}))
      << "innermost first, up to the outermost object below the layer";

  const ScissorTarget near = f.picking.scissorPickAt({50, 104}, false);
  EXPECT_TRUE(near.found);
  EXPECT_EQ(near.node, f.id("rail"));
  EXPECT_DOUBLE_EQ(near.cut.y, 100);
  EXPECT_FALSE(f.picking.scissorPickAt({50, 120}, false).found) << "beyond 10 view points";
  EXPECT_NE(f.picking.textOnPathFor("rail"), 0u);

  // No master: the scissors cut nothing; no hit index: nothing is under a point.
  EXPECT_FALSE(f.picking.scissorTarget({50, 104}, {}).found);
  EXPECT_EQ(f.picking.hitAt({20, 20}, true, false), 0u);

  // The canvas lets go of its scene, or shows none: the picker finds nothing.
  f.view.shown = false;
  EXPECT_FALSE(f.picking.scissorPickAt({50, 104}, false).found);
  EXPECT_EQ(f.picking.textOnPathFor("rail"), 0u);
  f.scenePointer = nullptr;
  EXPECT_TRUE(f.picking.objectPath(f.id("box")).empty());
  EXPECT_FALSE(f.picking.nodeExists(f.id("box")));
}

TEST(CanvasDrawingHost, hands_what_the_tools_made_to_the_window_sinks) {
  CanvasDrawingSinks sinks;
  std::vector<std::string> heard;
  sinks.onNativeSprayStroke = [&](const auto& points) { heard.push_back("spray " + std::to_string(points.size())); };
  sinks.onNativeEraseStroke = [&](const auto& points) { heard.push_back("erase " + std::to_string(points.size())); };
  sinks.onNativeCreatePolygon = [&](double, double, double, double) { heard.emplace_back("polygon"); };
  sinks.onNativeCreateStar = [&](double, double, double, double) { heard.emplace_back("star"); };
  sinks.onNativePencilStroke = [&](const auto& points, const auto&, double) {
    heard.push_back("pencil " + std::to_string(points.size()));
  };
  sinks.onNativeEyedropper = [&](const std::string& nid) { heard.push_back("picked " + nid); };
  sinks.onNativeEyedropperBackground = [&] { heard.emplace_back("canvas"); };
  std::string tool = "spray";
  TextPencilSettings textPencil;
  CanvasDrawingHost host(sinks, tool, textPencil);

  const std::vector<WexoPoint> two = {{0, 0}, {1, 1}};
  host.brushStroke(two);
  tool = "eraser";
  host.brushStroke(two);
  host.brushStroke({});
  host.createPolygon("polygon", {0, 0}, 5, 0);
  host.createPolygon("star", {0, 0}, 5, 0);
  host.pencilStroke({{0, 0}}, {0}, 1);
  host.pencilStroke(two, {0, 1}, 1);
  host.eyedropperPicked(std::string("n7"));
  host.eyedropperPicked(std::nullopt);
  EXPECT_EQ(heard, (std::vector<std::string>{"spray 2", "erase 2", "polygon", "star", "pencil 2", "picked n7",
                                             "canvas"}));
  EXPECT_EQ(host.textPencilSettings(), &textPencil);
  EXPECT_EQ(host.brushWidth(true), 0) << "no width sink";
  host.createLine({0, 0}, {1, 1});  // no sink: skipped
}

TEST(CanvasSelection, tells_the_window_only_what_it_has_not_heard) {
  svgscene::Scene scene(svgscene::parse_svg(
      "<svg xmlns='http://www.w3.org/2000/svg'><rect id='a' data-wexo-nid='1' width='1' height='1'/>"
      "<rect id='b' width='1' height='1'/><rect id='c' data-wexo-nid='3' width='1' height='1'/></svg>"));
  svgscene::Scene* shown = &scene;
  StubView view;
  CanvasSelection selection(shown, view);
  const auto id = [&](const char* name) { return find_by_id_attribute(scene.root, name)->id; };
  using Ids = std::vector<std::uint64_t>;
  using Nids = std::vector<std::string>;

  selection.set({id("a"), id("c")});
  EXPECT_EQ(scene.selection, (Ids{id("a"), id("c")})) << "the scene's own selection too";
  EXPECT_EQ(view.fullRedraws, 1);
  EXPECT_EQ(selection.report(true), std::optional<Nids>(Nids{"1", "3"}));
  EXPECT_EQ(selection.report(true), std::nullopt) << "no change, no report";

  // The window already has the nids: no echo; a report asked for goes out.
  selection.set({id("c")});
  selection.known({"3"});
  EXPECT_EQ(selection.report(true), std::nullopt);
  selection.forceNextReport();
  EXPECT_EQ(selection.report(true), std::optional<Nids>(Nids{"3"}));
  EXPECT_EQ(selection.lastReported(), Nids{"3"});

  // A node without a nid is left out, and while it is selected every report
  // goes out: the window cannot tell the change.
  selection.set({id("a"), id("b")});
  EXPECT_EQ(selection.report(true), std::optional<Nids>(Nids{"1"}));
  EXPECT_EQ(selection.report(true), std::optional<Nids>(Nids{"1"}));
  selection.set({id("c")});
  EXPECT_EQ(selection.report(true), std::optional<Nids>(Nids{"3"}));
  EXPECT_EQ(selection.report(true), std::nullopt) << "every selected node has a nid again";
  // No scene shown: the window hears of an empty selection, once.
  EXPECT_EQ(selection.report(false), std::optional<Nids>(Nids{}));
  EXPECT_EQ(selection.report(false), std::nullopt);

  // Letting go keeps the scene's own selection, which is taken back later.
  selection.forget();
  EXPECT_TRUE(selection.ids().empty());
  EXPECT_EQ(scene.selection, Ids{id("c")});
  selection.adoptScene();
  EXPECT_EQ(selection.ids(), Ids{id("c")});
  shown = nullptr;
  selection.adoptScene();
  EXPECT_EQ(selection.ids(), Ids{id("c")}) << "no scene: nothing to take";
  bool dropped = true;
  EXPECT_TRUE(selection.nids(&dropped).empty()) << "no scene: no nids";
  EXPECT_FALSE(dropped);
}

}  // namespace

}  // namespace skiabridge

// The canvas's side of a raster document's paths: binding the paths scene,
// the outline overlay, hit tests of raster paths and path creation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/pen_tool.h"
#include "SkiaBridge/raster_path_items.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "vector-engine/render/scene_renderer.h"

namespace skiabridge {

namespace {

// Holds a canvas and a raster model that stay apart until a test calls open(). A test can thus
// prepare the canvas first or open a second document on the same pair.
class CanvasRasterPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    canvas_ = WexoSkiaView::create(&host_);
    model_ = WexoDivuzModel::create();
  }
  // The model lets go of the canvas while both exist, and only then are they released, the model
  // first.
  void TearDown() override {
    model_->unbindFromSkiaView();
    model_.reset();
    canvas_.reset();
  }
  // A 100 × 50 document shown at `scale` device pixels per document pixel.
  void open(int mode = 3, double scale = 2) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(100, 50, 72, mode, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
    // Zoom is relative to the fitted size, so dividing by the fit's scale cancels whatever fit the
    // document's and the view's sizes give.
    canvas_->setZoom(scale / canvas_->fitPointsPerUnit(), {0, 0});
  }
  // Cairo transforms the point in place; the parameters are copies, so the caller's values are
  // left alone.
  svgscene::Point device(double x, double y) const {
    const cairo_matrix_t m = canvas_->cameraMatrix();
    cairo_matrix_transform_point(&m, &x, &y);
    return {x, y};
  }
  // Renders before it reads, so the pixel shows the present state and not the last frame. The
  // device position is cut down to whole pixels.
  std::uint32_t frame_at(double docX, double docY) {
    canvas_->renderNow();
    const svgscene::Point p = device(docX, docY);
    return testing::frame_pixel(canvas_->presentedFrame(), static_cast<int>(p.x), static_cast<int>(p.y));
  }

  testing::CanvasTestHost host_;
  std::shared_ptr<WexoSkiaView> canvas_;
  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(CanvasRasterPathsTest, binding_follows_the_models_paths_scene) {
  open();
  ASSERT_NE(model_->pathsJob().scene(), nullptr);
  EXPECT_EQ(canvas_->scene(), model_->pathsJob().scene());
  EXPECT_EQ(canvas_->divuzPathsScene(), model_->pathsJob().scene());
  const svgscene::SceneRenderer* renderer = canvas_->sceneRenderer();
  ASSERT_NE(renderer, nullptr);
  // Asking again while already bound must change nothing: the same renderer object stays, and the
  // observer count below shows that nothing was registered twice.
  canvas_->divuzEnsureBoundToPathsScene();
  EXPECT_EQ(canvas_->sceneRenderer(), renderer);
  EXPECT_EQ(model_->pathsJob().scene()->observers.size(), 4u);  // the bridge and the canvas's three

  // A new document brings a new scene; the old one loses the canvas first.
  const std::string id = model_->pathsJob().createPathWithData("M10,10L40,10L40,30z", "", "", "");
  // The second argument asks for the new path to be selected. That gives the canvas a selection
  // which the change of document then has to drop.
  canvas_->rasterPaths().divuzCreatePathWithD("M1,1L5,1L5,5z", true, "");
  EXPECT_FALSE(canvas_->selection().empty());
  std::string error;
  // No bind call follows. The canvas moves to the new scene by itself and clears the selection,
  // whose node ids belonged to the old one.
  ASSERT_TRUE(model_->files().newDocumentWithWidth(60, 40, 72, 3, 1, 0xFFFFFF, &error));
  EXPECT_EQ(canvas_->scene(), model_->pathsJob().scene());
  EXPECT_TRUE(canvas_->selection().empty());

  canvas_->divuzSetPathsScene(nullptr);
  EXPECT_EQ(canvas_->scene(), nullptr);
  EXPECT_EQ(canvas_->sceneRenderer(), nullptr);
  EXPECT_EQ(canvas_->hitIndex(), nullptr);
  // Unbinding takes away exactly the canvas's three observers. The bridge keeps its own, since the
  // model goes on using the scene without a canvas.
  EXPECT_EQ(model_->pathsJob().scene()->observers.size(), 1u);
}

TEST_F(CanvasRasterPathsTest, the_windows_vector_model_leaves_the_paths_scene_bound) {
  open();
  WexoSkiaModel master;
  master.loadMasterSVG("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
  // A vector model can arrive and leave while a raster document is shown. The paths scene stays
  // bound throughout, also when the canvas is asked to bind to the active scene.
  canvas_->setMasterModel(&master);
  EXPECT_EQ(canvas_->scene(), model_->pathsJob().scene());
  EXPECT_TRUE(canvas_->ensureBoundToActiveScene());
  EXPECT_EQ(canvas_->scene(), model_->pathsJob().scene());
  // Detached before the local model goes out of scope, so the canvas keeps no pointer to it.
  canvas_->setMasterModel(nullptr);
  EXPECT_EQ(canvas_->scene(), model_->pathsJob().scene());
  // Still four: setting and clearing the vector model neither added canvas observers nor lost
  // them.
  EXPECT_EQ(model_->pathsJob().scene()->observers.size(), 4u);
}

// The result is 4 * backing / camera scale: 4 * 2 / 8 = 1 for the second case. A camera scale of 0
// cannot be divided by and counts as 1, which gives 4. The matrix's offset of 5 has no influence.
TEST_F(CanvasRasterPathsTest, tolerance_is_four_view_points_in_document_pixels) {
  struct Case {
    double backing, camera, tolerance;
  };
  const Case cases[] = {{2, 2, 4}, {2, 8, 1}, {1, 1, 4}, {1, 0, 4}};
  for (const Case& c : cases) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, c.camera, 0, 0, c.camera, 5, 5);
    EXPECT_DOUBLE_EQ(raster_path_tolerance(c.backing, m), c.tolerance) << c.backing << " " << c.camera;
  }
}

TEST_F(CanvasRasterPathsTest, the_topmost_path_under_the_point_is_answered) {
  open(3, 1);  // one device pixel per document pixel: 4 document pixels of tolerance
  const std::string below = model_->pathsJob().createPathWithData("M10,10L60,10L60,40L10,40z", "", "", "");
  const std::string above = model_->pathsJob().createPathWithData("M30,5L90,5L90,45L30,45z", "", "", "");
  struct Case {
    double x, y;
    std::string answer;
  };
  const Case cases[] = {
      {20, 25, below},  // inside the fill, far from the outline
      {40, 25, above},  // both: the later one
      {7, 25, below},   // 3 view points outside
      {5, 25, ""},      // 5 view points outside
      {95, 48, ""},
  };
  // The point (40, 25) lies inside both shapes and the later path wins. (95, 48) is 5.8 pixels
  // from the nearest corner at (90, 45), beyond the tolerance of 4, and the answer for no path is
  // an empty string.
  for (const Case& c : cases) EXPECT_EQ(canvas_->rasterPaths().divuzPathIdAtDocX(c.x, c.y), c.answer) << c.x << "," << c.y;
}

TEST_F(CanvasRasterPathsTest, hidden_vector_masks_are_neither_hit_nor_drawn) {
  open(3, 2);
  const std::string shape = model_->pathsJob().createShapeLayerWithPathData("M10,10L40,10L40,40L10,40z", 0xFF0000, "");
  ASSERT_FALSE(shape.empty());
  // Making the shape layer also made it the active one, so this pointer is the layer whose flags
  // are switched below.
  photodoc::Layer* layer = model_->activeLayer();
  EXPECT_EQ(canvas_->rasterPaths().divuzPathIdAtDocX(20, 20), shape);
  EXPECT_NE(canvas_->rasterPaths().divuzActiveShapePathNode(), 0u);
  layer->visible = false;
  EXPECT_EQ(canvas_->rasterPaths().divuzPathIdAtDocX(20, 20), "");
  EXPECT_EQ(canvas_->rasterPaths().divuzActiveShapePathNode(), 0u);
  // The answer is 0 when the active layer offers no shape to press, because it is hidden, locked
  // or no shape layer; 2 for a press on the shape; and 3 for a press beside it. The second point
  // is the one in document coordinates.
  EXPECT_EQ(canvas_->rasterPaths().divuzShapeLayerArrowPressAtView({0, 0}, {20, 20}, false), 0);
  layer->visible = true;
  layer->locked = true;
  EXPECT_EQ(canvas_->rasterPaths().divuzShapeLayerArrowPressAtView({0, 0}, {20, 20}, false), 0);
  layer->locked = false;
  EXPECT_EQ(canvas_->rasterPaths().divuzShapeLayerArrowPressAtView({0, 0}, {20, 20}, false), 2);
  EXPECT_EQ(canvas_->rasterPaths().divuzShapeLayerArrowPressAtView({0, 0}, {80, 45}, false), 3);
  EXPECT_EQ(canvas_->rasterPaths().divuzShapeLayerArrowPressAtView({0, 0}, {80, 45}, true), 3);
  // The shape is still there and visible, but with the layer below active the same press answers
  // 0: only the active layer's shape is considered.
  ASSERT_TRUE(model_->layers().setActiveLayer(model_->layers().layerBelow(layer->id)));
  EXPECT_EQ(canvas_->rasterPaths().divuzShapeLayerArrowPressAtView({0, 0}, {20, 20}, false), 0);
}

TEST_F(CanvasRasterPathsTest, a_black_arrow_press_is_tested_in_the_items_own_coordinates) {
  open(3, 2);
  const std::string shape = model_->pathsJob().createShapeLayerWithPathData("M10,10L20,10L20,20L10,20z", -1, "");
  svgscene::Scene& scene = *model_->pathsJob().scene();
  svgscene::Transaction txn = scene.begin("Move");
  // The path data stays at 10..20 and only the attribute moves the item, to 60..70 across and
  // 30..40 down.
  txn.set_attr(model_->pathsJob().nodeIdFor(shape), "transform", std::string_view("translate(50,20)"));
  scene.commit(txn);
  // Undoing the move takes (65, 35) back to (15, 15), inside the square. The other press, at (15,
  // 15), goes back to (-35, -5) and counts as beside the shape, though the untransformed path data
  // would contain it.
  EXPECT_EQ(canvas_->rasterPaths().divuzShapeLayerArrowPressAtView({0, 0}, {65, 35}, false), 2);
  EXPECT_EQ(canvas_->rasterPaths().divuzShapeLayerArrowPressAtView({0, 0}, {15, 15}, false), 3);
}

TEST_F(CanvasRasterPathsTest, guides_never_claim_a_press) {
  open(3, 2);
  ASSERT_TRUE(model_->pathsJob().createRulerGuide("v", 30));
  const std::string id = model_->pathsJob().createPathWithData("M60,10L90,10L90,40z", "", "", "");
  // Gives the canvas a selection, so that the empty one at the end is a result of the presses and
  // not just the initial state.
  canvas_->rasterPaths().divuzCreatePathWithD("M1,1L5,1L5,5z", true, "");
  ASSERT_FALSE(canvas_->selection().empty());
  // The press is exactly on the guide at x 30 and is still not claimed. The next one, at (85, 30),
  // is inside the triangle, whose slanted side is at y 35 for that x.
  EXPECT_FALSE(canvas_->rasterPaths().divuzPathsClaimPressAtView({0, 0}, {30, 25}));
  EXPECT_TRUE(canvas_->rasterPaths().divuzPathsClaimPressAtView({0, 0}, {85, 30}));
  EXPECT_FALSE(canvas_->rasterPaths().divuzDirectSelectPressClaimedByPathsAtView({0, 0}, {30, 25}));
  EXPECT_TRUE(canvas_->selection().empty());
}

TEST_F(CanvasRasterPathsTest, the_pen_makes_a_shape_layer_or_in_bitmap_the_work_path) {
  open(3, 2);
  canvas_->rtToolboxColours = [](std::uint32_t* fg, std::uint32_t* bg) {
    *fg = 0x12345678;
    *bg = 0xFFFFFF;
  };
  // The false leaves the new path unselected. No label is passed either, and the step is then
  // called "Pen"; the call further down brings its own name.
  canvas_->rasterPaths().divuzCreatePathWithD("M10,10L40,10L40,40z", false);
  EXPECT_TRUE(canvas_->selection().empty());
  photodoc::Layer* shape = model_->activeLayer();
  // The toolbox colour carries a fourth byte at the top. Only the lower 24 bits become the fill,
  // so 0x12345678 is stored as 0x345678.
  EXPECT_EQ(shape->shapeFill.value_or(0), 0x345678u);
  EXPECT_EQ(model_->undoLabel(), "Pen");
  EXPECT_EQ(model_->pathsJob().activePathId(), *shape->vectorMaskPathId);

  // Mode 0 is the bitmap mode. The same call makes no shape layer there; it creates the work path,
  // which is the one entry in the list.
  open(0, 2);
  canvas_->rasterPaths().divuzCreatePathWithD("M10,10L40,10L40,40z", true, "Rectangle");
  const auto paths = model_->pathsJob().list();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_TRUE(paths[0].isWorkPath);
  EXPECT_EQ(model_->undoLabel(), "Rectangle");
  EXPECT_EQ(canvas_->selection(), std::vector<std::uint64_t>{canvas_->rasterPaths().divuzNodeIdForPathId(paths[0].pathId)});
}

TEST_F(CanvasRasterPathsTest, the_active_path_is_outlined_and_a_selected_one_under_path_tools) {
  open(3, 1.5);
  const std::string saved = model_->pathsJob().createPathWithData("M10,10L30,10L30,30L10,30z", "", "", "");
  const std::string active = model_->pathsJob().createPathWithData("M50,10L80,10L80,30L50,30z", "", "", "");
  // Selections are made by nid, so the saved path is given one first. The path created last is the
  // active one, which makes the two differ: one is selected, the other active.
  ASSERT_TRUE(model_->pathsJob().setPathAttribute(saved, "data-wexo-nid", "7", ""));
  canvas_->applySelectionNids({"7"});
  ASSERT_EQ(canvas_->selection().size(), 1u);
  // The darkest red around the edge point: the white page unless outlined.
  auto darkest = [&](double x, double y) {
    canvas_->renderNow();
    const svgscene::Point p = device(x, y);
    int low = 255;
    // A 5 by 5 block is searched because at 1.5 device pixels per document pixel an edge can fall
    // between pixels, and a single sample could miss the thin outline.
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const std::uint32_t px = testing::frame_pixel(canvas_->presentedFrame(), static_cast<int>(p.x) + dx,
                                                      static_cast<int>(p.y) + dy);
        low = std::min(low, static_cast<int>((px >> 16) & 0xFF));
      }
    }
    return low;
  };
  canvas_->setActiveTool("brush");
  // Under the brush the active path's top edge is dark, while the selected path's edge stays
  // white.
  EXPECT_LT(darkest(65, 10), 0x60);
  EXPECT_EQ(darkest(20, 10), 0xFF);
  // The centre of the active path is 15 device pixels from the nearest edge, outside the searched
  // block. White there means that the path is outlined and not filled.
  EXPECT_EQ(darkest(65, 20), 0xFF);
  canvas_->setActiveTool("directselect");
  EXPECT_LT(darkest(20, 10), 0x60);
  // No active path: the selection goes too.
  model_->pathsJob().setActivePathId("");
  // The canvas is told outright that the active path changed. It then drops the selection as well,
  // and the edge that was dark before is white in the next frame.
  canvas_->rasterPaths().divuzActivePathDidChange();
  EXPECT_TRUE(canvas_->selection().empty());
  EXPECT_EQ(darkest(65, 10), 0xFF);
}

}  // namespace

}  // namespace skiabridge

namespace skiabridge {

TEST_F(CanvasRasterPathsTest, the_pens_rubber_band_follows_the_pointer_over_an_image) {
  // As a window's canvas, which shows scenes before any document comes.
  canvas_->setSceneMode(true);
  open(3, 2);
  std::vector<std::pair<double, double>> cursor;
  // Records each pointer report with its document position; the flag that comes with it is
  // ignored.
  canvas_->onDivuzCursor = [&](bool, double x, double y) { cursor.emplace_back(x, y); };
  canvas_->setActiveTool("path");
  const svgscene::Point first = device(10, 10);
  // Pointer calls take view points while device() answers in device pixels, so every position is
  // divided by the backing scale.
  const double b = canvas_->backingScale();
  canvas_->pointerDown({first.x / b, first.y / b}, false, false, false, 1);
  canvas_->pointerUp({first.x / b, first.y / b}, false, false, false);
  const PenTool* pen = canvas_->toolAs<PenTool>();
  ASSERT_NE(pen, nullptr);
  // One click sets the first point and leaves the pen in the middle of a path, the state in which
  // a rubber band can follow the pointer.
  ASSERT_TRUE(pen->active());
  const svgscene::Point over = device(30, 20);
  canvas_->mouseMoved({over.x / b, over.y / b}, false, false, false);
  ASSERT_TRUE(pen->hasCurrent());
  // The pen holds the pointer in document coordinates, so the position comes back as 30 and 20
  // whatever the zoom.
  EXPECT_NEAR(pen->current().x, 30, 1e-6);
  EXPECT_NEAR(pen->current().y, 20, 1e-6);
  // Only the hover has been reported up to here; the press and release before it added no entry.
  ASSERT_EQ(cursor.size(), 1u) << "the Info panel still hears of the pointer";
  EXPECT_NEAR(cursor[0].first, 30, 1e-6);

  // Other tools leave the scene's tools out of the hover.
  canvas_->setActiveTool("movelayer");
  canvas_->mouseMoved({over.x / b, over.y / b}, false, false, false);
  // With the other tool the hover still gives exactly one more report, so the cursor callback does
  // not depend on the pen taking the move.
  EXPECT_EQ(cursor.size(), 2u);
}

}  // namespace skiabridge

// The move tool's scale cage on the raster canvas: the box rules of its
// handles, the cage around the opaque pixels only, a drag previewed without
// touching the document and recorded as one scaling, Return's seal, and the
// percentage scaling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

using photodoc::IRect;
using photodoc::testing::DocumentState;

// A drag is a pure function of the starting box, handle, pointer and flags, so no canvas is needed
// here. In these cases 0 is the top left corner, 2 the bottom right, 4 the top edge, 5 the right
// edge and 7 the left edge.
TEST(RasterScaleDragBox, handles_follow_their_rules) {
  // Sides run left, top, right, bottom: 100 wide, 50 high, centre (60, 35).
  const RasterTransformBox box{10, 10, 110, 60, 0};
  struct Case {
    const char* name;
    std::int32_t handle;
    WexoPoint pointer;
    std::uint64_t flags;
    RasterTransformBox expected;
  };
  // Each result is a scale factor about a fixed side. Moving the right edge from 110 to 210
  // doubles the width; with Shift the height doubles too, from 50 to 100 about y = 35, giving -15
  // to 85. Past the fixed side the factor stops at 0.001: a width of 100 leaves 0.1 (109.9 to
  // 110), a height of 50 leaves 0.05 (59.95 to 60). In the last case the pointer already lies on
  // the diagonal, so both axes double.
  const Case cases[] = {
      {"right edge follows the pointer", 5, {210, 0}, 0, {10, 10, 210, 60, 0}},
      {"Shift on an edge scales the other axis about the centre", 5, {210, 0}, kRasterShift, {10, -15, 210, 85, 0}},
      {"top edge anchors the bottom", 4, {0, 35}, 0, {10, 35, 110, 60, 0}},
      {"an edge dragged past its opposite stays a sliver", 7, {500, 0}, 0, {109.9, 10, 110, 60, 0}},
      {"a corner scales each axis alone", 2, {60, 110}, 0, {10, 10, 60, 110, 0}},
      {"a corner dragged past its anchor never mirrors", 0, {200, 200}, 0, {109.9, 59.95, 110, 60, 0}},
      {"Shift projects a corner onto the diagonal", 2, {210, 110}, kRasterShift, {10, 10, 210, 110, 0}},
  };
  for (const Case& c : cases) {
    const RasterTransformBox got = raster_scale_drag_box(box, c.handle, c.pointer, c.flags);
    // Compared with a tolerance because sides such as 109.9 have no exact binary value.
    EXPECT_NEAR(got.left, c.expected.left, 1e-9) << c.name;
    EXPECT_NEAR(got.top, c.expected.top, 1e-9) << c.name;
    EXPECT_NEAR(got.right, c.expected.right, 1e-9) << c.name;
    EXPECT_NEAR(got.bottom, c.expected.bottom, 1e-9) << c.name;
  }
}

// IRect runs top, left, bottom, right, unlike the transform box. Vertically the centre is 35 and
// half the new height 12.5, so 22.5 and 47.5 round to 23 and 48. At 1 % both sides of the small
// box round to 5, and the far side is pushed out to 6.
TEST(RasterPercentScaled, halves_about_the_centre_rounding_halves_away) {
  // Left, top, right, bottom (10, 10, 110, 60) at 50 % is (35, 23, 85, 48).
  EXPECT_EQ(raster_percent_scaled({10, 10, 60, 110}, 50, 50), (IRect{23, 35, 48, 85}));
  // Never thinner than one pixel.
  EXPECT_EQ(raster_percent_scaled({0, 0, 10, 10}, 1, 1), (IRect{5, 5, 6, 6}));
}

// Binds a real document to a canvas with the move tool active and the cage setting on, then leaves
// a half opaque layer as the one to scale. Tests send pointer events in document pixels through
// at() and read the cage back through cage().
class RasterScaleCageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // The setting lives in a shared store that outlasts the test, so TearDown removes it again.
    platform::UserDefaults::shared().set("bq.tool.move.showtransform", true);
    canvas_ = WexoSkiaView::create(&host_);
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(300, 100, 72, 3, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
    // Cancels the fit scale, so that one document pixel spans one view point.
    canvas_->setZoom(1 / canvas_->fitPointsPerUnit(), {0, 0});
    canvas_->onRasterToolFailure = [this](const std::string& op, const std::string& why) {
      failures_.push_back(op + ": " + why);
    };
    canvas_->onDivuzTransformChanged = [this] { ++changes_; };
    canvas_->setActiveTool("movelayer");
    layer_ = halfOpaqueLayer();
  }
  void TearDown() override {
    platform::UserDefaults::shared().remove("bq.tool.move.showtransform");
    // The model lets go of the canvas while both still exist; only then are they released.
    model_->unbindFromSkiaView();
    model_.reset();
    canvas_.reset();
  }
  // 100 x 50 pixels at the origin, opaque only in the left half.
  std::uint64_t halfOpaqueLayer() {
    std::string error;
    const std::uint64_t id = model_->layers().newLayer("Half", "normal", 255, &error);
    auto& pixels = static_cast<photodoc::PixelLayer&>(*doc().layers.find(id));
    // Alpha starts at 0 everywhere, and the fill below makes columns 0 to 49 opaque. That gap
    // between layer bounds and opaque pixels is what the cage tests rely on.
    EXPECT_TRUE(pixels.allocate_planes({0, 0, 50, 100}, 3, true, 90, 0));
    pixels.alpha->fill_rect({0, 0, 50, 50}, 255);
    return id;
  }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  RasterPointer at(double x, double y, std::uint64_t flags = 0) const {
    return canvas_->rasterHost().rasterPointer(canvas_->rasterHost().rasterViewFromDoc({x, y}), flags);
  }
  // The box is meaningful only when this returns true; false means no cage is shown.
  bool cage(RasterTransformBox* box) const { return canvas_->rasterHost().tools().scaleCurrentBox(box); }

  // Declared before the canvas that is given its address, so it is destroyed after it.
  testing::CanvasTestHost host_;
  std::shared_ptr<WexoSkiaView> canvas_;
  std::shared_ptr<WexoDivuzModel> model_;
  std::uint64_t layer_ = 0;
  std::vector<std::string> failures_;
  int changes_ = 0;
};

TEST_F(RasterScaleCageTest, the_right_handle_stretches_the_whole_layer_in_one_step) {
  RasterTransformBox box;
  ASSERT_TRUE(cage(&box));
  EXPECT_EQ(box, (RasterTransformBox{0, 0, 50, 50, 0})) << "the cage holds the opaque pixels only";
  const std::string before = DocumentState::of(doc());
  // (50, 25) is the middle of the cage's right edge, not of the layer's, which lies at x = 100.
  ASSERT_TRUE(canvas_->rasterHost().rasterMouseDown(at(50, 25)));
  EXPECT_EQ(canvas_->rasterHost().tools().record().rtGesture, kRasterScaleHandle);
  canvas_->rasterHost().rasterMouseDragged(at(75, 25));
  canvas_->rasterHost().rasterMouseDragged(at(100, 25));
  ASSERT_TRUE(cage(&box));
  EXPECT_EQ(box, (RasterTransformBox{0, 0, 100, 50, 0}));
  EXPECT_EQ(DocumentState::of(doc()), before) << "the drag only previews";
  EXPECT_GT(changes_, 0) << "the Transform palette hears the drag";
  ASSERT_TRUE(canvas_->rasterHost().rasterMouseUp(at(100, 25)));
  // The message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(failures_.empty()) << failures_.front();
  // The cage went from 50 to 100 wide, a factor of 2. It applies to the whole layer, transparent
  // half included, so 100 columns become 200.
  EXPECT_EQ(static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer_)).bounds, (IRect{0, 0, 50, 200}));
  EXPECT_EQ(model_->undoLabel(), "Scale Layer");
  const std::string after = DocumentState::of(doc());
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(DocumentState::of(doc()), before);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(DocumentState::of(doc()), after);
}

TEST_F(RasterScaleCageTest, a_click_or_a_cancel_records_nothing) {
  const std::string before = DocumentState::of(doc());
  // Kept for comparison instead of expecting false, since the setup has already added a layer.
  const bool couldUndo = model_->canUndo();
  canvas_->rasterHost().rasterMouseDown(at(50, 25));
  canvas_->rasterHost().rasterMouseUp(at(50, 25));
  // The bottom right corner of the cage; this time the pointer really moves before Escape drops
  // the gesture.
  canvas_->rasterHost().rasterMouseDown(at(50, 50));
  canvas_->rasterHost().rasterMouseDragged(at(90, 90));
  EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::escape, "", 0, 0));
  EXPECT_FALSE(canvas_->rasterHost().tools().record().rtActive);
  EXPECT_EQ(DocumentState::of(doc()), before);
  EXPECT_EQ(model_->canUndo(), couldUndo);
}

TEST_F(RasterScaleCageTest, shown_only_with_the_setting_and_the_move_tool) {
  RasterTransformBox box;
  canvas_->setActiveTool("marqueerect");
  EXPECT_FALSE(cage(&box));
  canvas_->setActiveTool("movelayer");
  platform::UserDefaults::shared().set("bq.tool.move.showtransform", false);
  EXPECT_FALSE(cage(&box));
  // Without the cage a press on its corner moves the layer.
  canvas_->rasterHost().rasterMouseDown(at(50, 50));
  EXPECT_EQ(canvas_->rasterHost().tools().record().rtGesture, kRasterMove);
  canvas_->rasterHost().rasterCancelGesture();
  // Turned back on so that the active layer is the only reason left for the cage to be absent.
  platform::UserDefaults::shared().set("bq.tool.move.showtransform", true);
  model_->layers().setActiveLayer(doc().background_layer()->id);
  EXPECT_FALSE(cage(&box)) << "the Background has no cage";
}

TEST_F(RasterScaleCageTest, return_seals_the_cage_of_one_layer) {
  RasterTransformBox box;
  ASSERT_TRUE(cage(&box));
  EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::returnKey, "", 0, 0));
  EXPECT_FALSE(cage(&box));
  const std::uint64_t other = halfOpaqueLayer();
  model_->layers().setActiveLayer(other);
  EXPECT_TRUE(cage(&box)) << "another layer shows its cage";
  // The seal is not remembered per layer: leaving the sealed layer and coming back shows its cage
  // again.
  model_->layers().setActiveLayer(layer_);
  EXPECT_TRUE(cage(&box)) << "the seal went with the layer change";
  // Nothing left to seal or commit: Return goes on.
  canvas_->setActiveTool("marqueerect");
  EXPECT_FALSE(canvas_->rasterHost().rasterSealTransformOnReturn());
}

TEST_F(RasterScaleCageTest, percentage_scaling_of_a_copy) {
  auto& pixels = static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer_));
  // Fully opaque now, so the opaque box equals the layer bounds. It is the same rectangle as in
  // the rounding test above, hence the same result at 50 %.
  ASSERT_TRUE(pixels.allocate_planes({10, 10, 60, 110}, 3, true, 90, 255));
  const std::int32_t count = doc().layers.count();
  ASSERT_TRUE(canvas_->rasterHost().divuzScaleActiveLayer(50, 50, true));
  EXPECT_EQ(doc().layers.count(), count + 1);
  // The copy becomes the active layer, which is how the test finds it.
  const std::uint64_t copy = doc().active_layer;
  EXPECT_NE(copy, layer_);
  EXPECT_EQ(static_cast<photodoc::PixelLayer&>(*doc().layers.find(copy)).bounds, (IRect{23, 35, 48, 85}));
  EXPECT_EQ(pixels.bounds, (IRect{10, 10, 60, 110})) << "the original stays";
  EXPECT_FALSE(canvas_->rasterHost().divuzTransformActiveLayer(7));
}

}  // namespace

}  // namespace skiabridge

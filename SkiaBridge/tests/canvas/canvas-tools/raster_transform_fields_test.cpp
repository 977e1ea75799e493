// The Transform palette's side of the raster canvas: the box seen from a
// reference point, and typed fields: on an open Free Transform they edit
// the box, on a pixel layer they run one whole Free Transform step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/canvas-tools/raster_transform_fields.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

using photodoc::IRect;
using photodoc::testing::DocumentState;

// Runs the Transform palette's calls against a real view and model, joined in SetUp around a 400 x
// 300 document with one pixel layer above the Background. A call goes in through the view's raster
// host; the tests then read back the box, the layer's bounds, the undo label and a snapshot of the
// whole document. Refusals come back through a callback that fills a list. TearDown takes the
// pieces apart in a fixed order: unbind, drop the model, drop the canvas.
class RasterTransformFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    canvas_ = WexoSkiaView::create(&host_);
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(400, 300, 72, 3, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
    // Keeps a refusal as "operation: reason", the form the flip test compares. The lambda captures
    // this, so the fixture has to outlive the canvas, which it does by owning it.
    canvas_->onRasterToolFailure = [this](const std::string& op, const std::string& why) {
      failures_.push_back(op + ": " + why);
    };
    // 100 x 50 opaque pixels at (10, 20).
    layer_ = model_->layers().newLayer("A", "normal", 255, &error);
    // The rectangle reads top, left, bottom, right: {20, 10, 70, 110} is 100 wide and 50 high. The
    // cast relies on newLayer having made a pixel layer.
    auto& pixels = static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer_));
    ASSERT_TRUE(pixels.allocate_planes({20, 10, 70, 110}, 3, true, 40, 255));
  }
  void TearDown() override {
    // Unbinding involves both objects, so it comes before either is dropped.
    model_->unbindFromSkiaView();
    model_.reset();
    canvas_.reset();
  }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  // Looks the layer up by id on each call, so no test holds a reference across an undo or redo.
  const photodoc::PixelLayer& pixels() { return static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer_)); }

  // Declared before canvas_, which is given its address, so it is destroyed after it.
  testing::CanvasTestHost host_;
  std::shared_ptr<WexoSkiaView> canvas_;
  std::shared_ptr<WexoDivuzModel> model_;
  std::uint64_t layer_ = 0;
  std::vector<std::string> failures_;
};

TEST_F(RasterTransformFieldsTest, the_state_names_the_reference_point) {
  struct Case {
    std::int64_t reference;
    double x, y;
  };
  // Index 12 is read as the top-left corner.
  const Case cases[] = {{0, 10, 20}, {4, 60, 45}, {8, 110, 70}, {5, 110, 45}, {12, 10, 20}, {-1, 10, 20}};
  // Reference points count row by row through a 3 x 3 grid: 5 is column 2, row 1, so x = 10 + 100
  // and y = 20 + 25. Indexes outside 0 to 8, here 12 and -1, fall back to the top-left corner.
  for (const Case& c : cases) {
    const WexoDivuzTransformState state = canvas_->rasterHost().divuzTransformStateForReferencePoint(c.reference);
    EXPECT_EQ(state.target, WexoDivuzTransformTargetLayer) << c.reference;
    EXPECT_EQ(state.layerId, layer_);
    EXPECT_DOUBLE_EQ(state.x, c.x) << c.reference;
    EXPECT_DOUBLE_EQ(state.y, c.y) << c.reference;
    EXPECT_DOUBLE_EQ(state.width, 100);
    EXPECT_DOUBLE_EQ(state.height, 50);
    EXPECT_TRUE(state.canRotate);
    EXPECT_TRUE(state.canFlip);
  }
  EXPECT_TRUE(canvas_->rasterHost().divuzCanBeginFreeTransform());
  model_->layers().setActiveLayer(doc().background_layer()->id);
  EXPECT_EQ(canvas_->rasterHost().divuzTransformStateForReferencePoint(0), WexoDivuzTransformState{})
      << "the Background alone has no box";
  EXPECT_FALSE(canvas_->rasterHost().divuzCanBeginFreeTransform()) << "Edit > Free Transform stays disabled";
  // A selection that holds no pixels of the layer gives no box either.
  model_->layers().setActiveLayer(layer_);
  std::string error;
  ASSERT_TRUE(model_->selection().selectRect({300, 200, 20, 20}, 0, 0, false, &error)) << error;
  EXPECT_FALSE(canvas_->rasterHost().divuzCanBeginFreeTransform());
}

TEST_F(RasterTransformFieldsTest, a_width_typed_on_a_layer_is_one_free_transform_step) {
  const std::string before = DocumentState::of(doc());
  // The last argument keeps the proportions: 200 / 100 doubles the height from 50 to 100 as well.
  // About (60, 45) that spans x -40 to 160 and y -5 to 95, so the layer may reach past the
  // canvas's left and top edges.
  ASSERT_TRUE(canvas_->rasterHost().divuzTransformSetField(WexoDivuzTransformFieldWidth, 200, 4, true));
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(failures_.empty()) << failures_.front();
  EXPECT_FALSE(canvas_->rasterHost().divuzFreeTransformActive()) << "no session stays open";
  EXPECT_EQ(model_->undoLabel(), "Free Transform");
  // 200 x 100 about the same centre (60, 45).
  EXPECT_EQ(pixels().bounds, (IRect{-5, -40, 95, 160}));
  const WexoDivuzTransformState state = canvas_->rasterHost().divuzTransformStateForReferencePoint(4);
  EXPECT_DOUBLE_EQ(state.x, 60);
  EXPECT_DOUBLE_EQ(state.y, 45);
  const std::string after = DocumentState::of(doc());
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(DocumentState::of(doc()), before);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(DocumentState::of(doc()), after);
}

TEST_F(RasterTransformFieldsTest, fields_edit_an_open_cage) {
  ASSERT_TRUE(canvas_->rasterHost().divuzBeginFreeTransform());
  // A reference to the live tool, so box() shows the result of each field as soon as it is set.
  const RasterFreeTransform& ft = canvas_->rasterHost().tools().freeTransform();
  struct Case {
    const char* name;
    std::int64_t field;
    double value;
    std::int64_t reference;
    RasterTransformBox expected;
  };
  // The cases build on one another, starting from left 10, top 20, right 110, bottom 70. Y = 100
  // at the bottom middle moves the 50-high box to 50..100; a height of 80 from the top middle then
  // keeps 50 and puts the bottom at 130. Angles end up above -180 and at most 180, and turning
  // leaves the four edges as they were.
  const Case cases[] = {
      {"X places the left edge", WexoDivuzTransformFieldX, 30, 0, {30, 20, 130, 70, 0}},
      {"Y places the bottom edge", WexoDivuzTransformFieldY, 100, 7, {30, 50, 130, 100, 0}},
      {"H grows away from the top", WexoDivuzTransformFieldHeight, 80, 1, {30, 50, 130, 130, 0}},
      {"270 degrees is -90", WexoDivuzTransformFieldAngle, 270, 4, {30, 50, 130, 130, -90}},
      {"-180 degrees is 180", WexoDivuzTransformFieldAngle, -180, 4, {30, 50, 130, 130, 180}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(canvas_->rasterHost().divuzTransformSetField(c.field, c.value, c.reference, false)) << c.name;
    EXPECT_NEAR(ft.box().left, c.expected.left, 1e-9) << c.name;
    EXPECT_NEAR(ft.box().top, c.expected.top, 1e-9) << c.name;
    EXPECT_NEAR(ft.box().right, c.expected.right, 1e-9) << c.name;
    EXPECT_NEAR(ft.box().bottom, c.expected.bottom, 1e-9) << c.name;
    EXPECT_NEAR(ft.box().degrees, c.expected.degrees, 1e-9) << c.name;
  }
  EXPECT_TRUE(canvas_->rasterHost().divuzFreeTransformActive()) << "the cage stays open";
  const WexoDivuzTransformState state = canvas_->rasterHost().divuzTransformStateForReferencePoint(0);
  EXPECT_EQ(state.target, WexoDivuzTransformTargetCage);
  EXPECT_FALSE(state.canFlip);
  // Taken after the edits with the cage still open, so it shows that cancelling itself does not
  // alter the document.
  const std::string before = DocumentState::of(doc());
  EXPECT_TRUE(canvas_->rasterHost().divuzTransformCancel());
  EXPECT_EQ(DocumentState::of(doc()), before);
  EXPECT_FALSE(canvas_->rasterHost().divuzTransformCancel()) << "nothing left to cancel";
  EXPECT_FALSE(canvas_->rasterHost().divuzTransformCommit());
}

TEST_F(RasterTransformFieldsTest, refused_values_change_nothing) {
  const std::string before = DocumentState::of(doc());
  // A value that is not finite is refused without leaving a session open, even on a layer that
  // could be transformed.
  EXPECT_FALSE(canvas_->rasterHost().divuzTransformSetField(WexoDivuzTransformFieldWidth, NAN, 0, true));
  EXPECT_FALSE(canvas_->rasterHost().divuzTransformSetField(WexoDivuzTransformFieldX, INFINITY, 0, true));
  EXPECT_FALSE(canvas_->rasterHost().divuzFreeTransformActive());
  EXPECT_EQ(DocumentState::of(doc()), before);
  doc().layers.find(layer_)->visible = false;
  // A second baseline, because the layer was hidden directly and that must not count as a change
  // made by the refused field.
  const std::string hidden = DocumentState::of(doc());
  EXPECT_FALSE(canvas_->rasterHost().divuzTransformSetField(WexoDivuzTransformFieldWidth, 20, 0, true));
  EXPECT_EQ(DocumentState::of(doc()), hidden);
}

TEST_F(RasterTransformFieldsTest, flips_name_their_refusal) {
  const std::string before = DocumentState::of(doc());
  // 0 flips horizontally and 1 vertically, as the undo label and the failure text show.
  ASSERT_TRUE(canvas_->rasterHost().divuzTransformActiveLayer(0));
  EXPECT_EQ(model_->undoLabel(), "Flip Horizontal");
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(DocumentState::of(doc()), before);
  doc().layers.find(layer_)->visible = false;
  EXPECT_FALSE(canvas_->rasterHost().divuzTransformActiveLayer(1));
  ASSERT_FALSE(failures_.empty());
  EXPECT_EQ(failures_.back(), "Flip Vertical: The layer is hidden.");
}

}  // namespace

}  // namespace skiabridge

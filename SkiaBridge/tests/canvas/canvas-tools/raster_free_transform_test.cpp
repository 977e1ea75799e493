// Free Transform on the raster canvas: the box's drag rules (rotation and
// its 15° snap, edges that never mirror, corners about the centre or with
// the aspect kept), and a session that previews without touching the
// document and commits one step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_free_transform.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/tests/canvas/canvas-tools/raster_overlay_pixel.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/layer_mask.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

using photodoc::IRect;
using photodoc::testing::DocumentState;

// The drag rules are checked first as plain functions from a start box, a press and a pointer to a
// new box, and then whole sessions are run on a canvas with simulated mouse and key events. In a
// session the mouse changes only the box and its preview; Return or a double click inside writes
// the result, and Escape discards it. Each session is compared with a document snapshot taken
// before it began, which must stay equal up to the commit and come back after one undo. The later
// sessions limit the transform to selected pixels or to the selected part of a mask.
constexpr double kDeg = M_PI / 180;

TEST(RasterTransformBoxDrag, handles_follow_their_rules) {
  const RasterTransformBox box{10, 10, 110, 60, 0};
  // Rotation reads only the two angles, and the other handles only the two points. Handle 2 is the
  // bottom-right corner and 5 the right edge.
  struct Case {
    const char* name;
    std::int32_t handle;
    WexoPoint press, pointer;
    double pressAngle, pointerAngle;
    std::uint64_t flags;
    RasterTransformBox expected;
  };
  // The box is 100 × 50 about (60, 35). A 52° sweep is nearest to three steps of 15. Option puts
  // the corner 25 and 12.5 from the centre and mirrors it. In the last row the pointer is (200,
  // 60) from the fixed corner; projected onto the diagonal (100, 50) that is 23000 / 12500 = 1.84,
  // so the box becomes 184 × 92 and ends at (194, 102).
  const Case cases[] = {
      {"rotation follows the pointer", kFTRotate, {}, {}, 0, 30 * kDeg, 0, {10, 10, 110, 60, 30}},
      {"Shift snaps a 52 degree sweep to 45", kFTRotate, {}, {}, 0, 52 * kDeg, kRasterShift, {10, 10, 110, 60, 45}},
      {"past 180 goes on from -180", kFTRotate, {}, {}, 0, 200 * kDeg, 0, {10, 10, 110, 60, -160}},
      {"inside moves", kFTInside, {20, 20}, {25, 17}, 0, 0, 0, {15, 7, 115, 57, 0}},
      {"Shift moves along an axis", kFTInside, {20, 20}, {30, 23}, 0, 0, kRasterShift, {20, 10, 120, 60, 0}},
      {"an edge past the other stays half a pixel", 5, {110, 35}, {0, 35}, 0, 0, 0, {10, 10, 11, 60, 0}},
      {"the right edge anchors the left", 5, {110, 35}, {130, 35}, 0, 0, 0, {10, 10, 130, 60, 0}},
      {"Option scales a corner about the centre", 2, {110, 60}, {85, 47.5}, 0, 0, kRasterOption,
       {35, 22.5, 85, 47.5, 0}},
      {"Shift keeps the aspect of a corner", 2, {110, 60}, {210, 110}, 0, 0, kRasterShift, {10, 10, 210, 110, 0}},
      {"off the diagonal Shift projects onto it", 2, {110, 60}, {210, 70}, 0, 0, kRasterShift,
       {10, 10, 194, 102, 0}},
  };
  for (const Case& c : cases) {
    const RasterTransformBox got =
        raster_drag_transform_box(box, c.handle, c.press, c.pointer, c.pressAngle, c.pointerAngle, c.flags);
    EXPECT_NEAR(got.left, c.expected.left, 1e-9) << c.name;
    EXPECT_NEAR(got.top, c.expected.top, 1e-9) << c.name;
    EXPECT_NEAR(got.right, c.expected.right, 1e-9) << c.name;
    EXPECT_NEAR(got.bottom, c.expected.bottom, 1e-9) << c.name;
    EXPECT_NEAR(got.degrees, c.expected.degrees, 1e-9) << c.name;
  }
}

TEST(RasterTransformBoxMatrix, maps_the_source_onto_the_rotated_box) {
  // The rectangle lists top, left, bottom, right, while the box lists left, top, right, bottom,
  // then degrees. The 40 × 20 source is scaled by 2 to fill the box and only then turned. Its
  // corner lies (-40, -20) from the centre, which a quarter turn takes to (20, -40), hence (60,
  // -20).
  const cairo_matrix_t m = raster_transform_box_matrix({10, 20, 30, 60}, {0, 0, 80, 40, 90});
  double x = 20, y = 10;  // the source's top-left corner
  cairo_matrix_transform_point(&m, &x, &y);
  // The box's top-left (0, 0) turned 90° about its centre (40, 20).
  EXPECT_NEAR(x, 60, 1e-9);
  EXPECT_NEAR(y, -20, 1e-9);
}

class RasterFreeTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    canvas_ = WexoSkiaView::create(&host_);
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(100, 60, 72, 3, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
    // Dividing by the fit scale takes it out of the zoom, so the size of a document pixel in the
    // view does not hang on how the page fits the host.
    canvas_->setZoom(2 / canvas_->fitPointsPerUnit(), {0, 0});
    canvas_->onRasterToolFailure = [this](const std::string& op, const std::string& why) {
      failures_.push_back(op + ": " + why);
    };
    layer_ = model_->layers().newLayer("A", "normal", 255, &error);
    auto& pixels = static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer_));
    // The layer covers rows 10 to 29 and columns 20 to 59 in grey 40, fully opaque. The planes are
    // filled directly and not through a command, so this is no undo step; the tests take their
    // snapshots afterwards.
    ASSERT_TRUE(pixels.allocate_planes({10, 20, 30, 60}, 3, true, 40, 255));
  }
  // The two are unbound while both still exist, and only then released.
  void TearDown() override {
    model_->unbindFromSkiaView();
    model_.reset();
    canvas_.reset();
  }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  // Goes from document to view coordinates and then to a pointer event, so the tests can name
  // document pixels whatever the zoom.
  RasterPointer at(double x, double y, std::uint64_t flags = 0, int clicks = 1) const {
    return canvas_->rasterHost().rasterPointer(canvas_->rasterHost().rasterViewFromDoc({x, y}), flags, clicks);
  }

  // Declared before the canvas, which is given its address, so that it is destroyed after it.
  testing::CanvasTestHost host_;
  std::shared_ptr<WexoSkiaView> canvas_;
  std::shared_ptr<WexoDivuzModel> model_;
  std::uint64_t layer_ = 0;
  std::vector<std::string> failures_;
};

TEST_F(RasterFreeTransformTest, a_session_previews_then_commits_one_step) {
  const std::string before = DocumentState::of(doc());
  ASSERT_TRUE(canvas_->rasterHost().divuzBeginFreeTransform());
  const RasterFreeTransform& ft = canvas_->rasterHost().tools().freeTransform();
  EXPECT_EQ(ft.source(), (IRect{10, 20, 30, 60}));
  // Drag the bottom-right corner out by (20, 10) in document pixels.
  canvas_->rasterHost().rasterMouseDown(at(60, 30));
  EXPECT_EQ(ft.grab(), 2);
  // The intermediate position checks that each event measures from the press. Adding up the
  // offsets of both events would move the right edge by 10 and then by 20, to 90 instead of 80.
  canvas_->rasterHost().rasterMouseDragged(at(70, 35));
  canvas_->rasterHost().rasterMouseDragged(at(80, 40));
  canvas_->rasterHost().rasterMouseUp(at(80, 40));
  EXPECT_EQ(ft.box(), (RasterTransformBox{20, 10, 80, 40, 0}));
  EXPECT_EQ(DocumentState::of(doc()), before) << "the preview leaves the document alone";
  // Return commits.
  EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::returnKey, "", 0, 0));
  EXPECT_FALSE(canvas_->rasterHost().divuzFreeTransformActive());
  EXPECT_TRUE(failures_.empty()) << failures_.front();
  const std::string after = DocumentState::of(doc());
  // If the commit changed nothing, the undo and redo comparisons below would pass without proving
  // anything.
  ASSERT_NE(after, before);
  EXPECT_EQ(static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer_)).planes[0].rows > 0, true);
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(DocumentState::of(doc()), before);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(DocumentState::of(doc()), after);
}

TEST_F(RasterFreeTransformTest, cancel_records_nothing_and_a_double_click_inside_commits) {
  const std::string before = DocumentState::of(doc());
  ASSERT_TRUE(canvas_->rasterHost().divuzBeginFreeTransform());
  // The middle of the box is away from its handles, so this drag moves the box, and Escape has a
  // real change to throw away.
  canvas_->rasterHost().rasterMouseDown(at(40, 20));
  canvas_->rasterHost().rasterMouseDragged(at(50, 25));
  canvas_->rasterHost().rasterMouseUp(at(50, 25));
  EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::escape, "", 0, 0));
  EXPECT_FALSE(canvas_->rasterHost().divuzFreeTransformActive());
  EXPECT_EQ(DocumentState::of(doc()), before);

  ASSERT_TRUE(canvas_->rasterHost().divuzBeginFreeTransform());
  canvas_->rasterHost().rasterMouseDown(at(40, 20));
  canvas_->rasterHost().rasterMouseUp(at(40, 20));
  // The press that carries a click count of 2 is the one that commits. A full single click comes
  // before it, as in a real double click.
  canvas_->rasterHost().rasterMouseDown(at(40, 20, 0, 2));
  canvas_->rasterHost().rasterMouseUp(at(40, 20));
  EXPECT_FALSE(canvas_->rasterHost().divuzFreeTransformActive());
  // The session ends within the double click, so its last release belongs to no drag. The flag
  // must be down again afterwards, or it would still be waiting when the next gesture starts.
  EXPECT_FALSE(canvas_->rasterHost().tools().record().rtSwallowUp);
}

// With a selection the lifted pixels show through the box as they are
// dragged, the document stays as it was until the commit, and a cancel
// drops the floating copy.
TEST_F(RasterFreeTransformTest, selected_pixels_float_through_the_box_live) {
  std::string error;
  // This rectangle is x, y, width, height, unlike the top, left, bottom, right of the session's
  // source. It takes in the left half of the layer.
  ASSERT_TRUE(model_->selection().selectRect({20, 10, 20, 20}, 0, 0, false, &error)) << error;
  const std::string before = DocumentState::of(doc());
  // The overlay drawn four device pixels to a document pixel, so that the
  // handles leave the box's inside free; read at a document pixel's centre.
  const auto overlayAt = [this](int x, int y) {
    return testing::raster_overlay_pixel(canvas_->rasterHost().tools(), 400, 240, 4, 4 * x + 2, 4 * y + 2);
  };

  // Cancel has to come first: it leaves the document as it was, so the second pass can start from
  // the same snapshot, while the commit changes it. Beginning again also shows that the cancelled
  // session was fully closed.
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "cancel");
    ASSERT_TRUE(canvas_->rasterHost().divuzBeginFreeTransform());
    const RasterFreeTransform& ft = canvas_->rasterHost().tools().freeTransform();
    EXPECT_TRUE(ft.floating());
    EXPECT_TRUE(model_->transforms().hasFloatSelection());
    EXPECT_EQ(ft.source(), (IRect{10, 20, 30, 40}));
    // Grey 40 in opaque premultiplied ARGB.
    EXPECT_EQ(overlayAt(25, 15), 0xFF282828u) << "the copy at its place";
    // Move the box by (30, 20).
    canvas_->rasterHost().rasterMouseDown(at(30, 20));
    canvas_->rasterHost().rasterMouseDragged(at(45, 30));
    canvas_->rasterHost().rasterMouseDragged(at(60, 40));
    canvas_->rasterHost().rasterMouseUp(at(60, 40));
    EXPECT_EQ(ft.box(), (RasterTransformBox{50, 30, 70, 50, 0}));
    EXPECT_EQ(overlayAt(55, 45), 0xFF282828u) << "the copy follows the box";
    // Only the alpha is looked at, since zero coverage means that nothing is drawn there any more.
    EXPECT_EQ(overlayAt(25, 15) >> 24, 0u) << "and has left its place";
    EXPECT_EQ(DocumentState::of(doc()), before) << "the preview leaves the document alone";
    EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(commit ? RasterKey::returnKey : RasterKey::escape, "", 0, 0));
    EXPECT_FALSE(canvas_->rasterHost().divuzFreeTransformActive());
    EXPECT_FALSE(model_->transforms().hasFloatSelection());
    // The session object outlives the session, so the reference taken at its start can still be
    // read here.
    EXPECT_FALSE(ft.floating());
    EXPECT_TRUE(failures_.empty()) << failures_.front();
  }
  const std::string after = DocumentState::of(doc());
  ASSERT_NE(after, before);
  const auto& pixels = static_cast<const photodoc::PixelLayer&>(*doc().layers.find(layer_));
  // Row 40, column 60 lies beyond the layer's first bounds, which ended at row 30 and column 60,
  // so the layer must have grown to take the moved pixels.
  EXPECT_EQ(pixels.alpha->row(40 - pixels.bounds.top)[60 - pixels.bounds.left], 255) << "the pixels landed";
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(DocumentState::of(doc()), before);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(DocumentState::of(doc()), after);
}

// With the mask targeted and a selection, the selected part of the mask is
// lifted and previewed by the compositor; the commit moves only that part,
// the place it left takes the background's grey, and a cancel leaves all.
TEST_F(RasterFreeTransformTest, the_selected_part_of_a_mask_transforms_alone) {
  std::string error;
  ASSERT_TRUE(model_->channelsAndMasks().addMask(layer_, 0, &error)) << error;
  // The session picks the mask because it is the paint target. Were the pixels targeted, the same
  // selection would float them instead.
  ASSERT_EQ(model_->channelsAndMasks().activePaintTarget(), 1);
  photodoc::LayerMask& mask = *doc().layers.find(layer_)->mask;
  // A dark 4 × 4 patch inside the coming selection makes the move visible in an otherwise light
  // mask. It is written straight into the plane before the snapshot, so undo must bring it back
  // and not remove it.
  for (std::int32_t r = 14; r < 18; ++r) {
    for (std::int32_t c = 24; c < 28; ++c) mask.plane.row(r - mask.bounds.top)[c - mask.bounds.left] = 0;
  }
  ASSERT_TRUE(model_->selection().selectRect({20, 10, 30, 20}, 0, 0, false, &error)) << error;
  const std::string before = DocumentState::of(doc());
  const photodoc::RasterCompositor& compositor = *canvas_->rasterHost().rasterCompositor();

  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "cancel");
    ASSERT_TRUE(canvas_->rasterHost().divuzBeginFreeTransform());
    const RasterFreeTransform& ft = canvas_->rasterHost().tools().freeTransform();
    EXPECT_TRUE(ft.onMask());
    EXPECT_TRUE(ft.onMaskPart());
    // The right side is 50, where the selection ends, and not the layer's 60.
    EXPECT_EQ(ft.source(), (IRect{10, 20, 30, 50}));
    EXPECT_TRUE(compositor.previews().mask_transform().lifted());
    // Move the box right by 10.
    canvas_->rasterHost().rasterMouseDown(at(35, 20));
    EXPECT_EQ(ft.grab(), kFTInside);
    canvas_->rasterHost().rasterMouseDragged(at(40, 20));
    canvas_->rasterHost().rasterMouseDragged(at(45, 20));
    canvas_->rasterHost().rasterMouseUp(at(45, 20));
    EXPECT_EQ(ft.box(), (RasterTransformBox{30, 10, 60, 30, 0}));
    EXPECT_EQ(DocumentState::of(doc()), before) << "the preview leaves the document alone";
    EXPECT_TRUE(canvas_->rasterHost().rasterKeyDown(commit ? RasterKey::returnKey : RasterKey::escape, "", 0, 0));
    // Both ways of ending must let go of the lifted part, or the compositor would go on showing
    // the preview over the real mask.
    EXPECT_FALSE(compositor.previews().mask_transform().lifted());
    EXPECT_TRUE(failures_.empty()) << failures_.front();
  }
  const photodoc::LayerMask& moved = *doc().layers.find(layer_)->mask;
  // Rows come first in value_at(). The patch covered columns 24 to 27 and moved right by 10 to
  // columns 34 to 37, so column 35 is dark and column 25 has been filled.
  EXPECT_EQ(moved.value_at(15, 35), 0) << "the dark patch moved";
  EXPECT_EQ(moved.value_at(15, 25), 255) << "its place takes the background";
  const std::string after = DocumentState::of(doc());
  ASSERT_NE(after, before);
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(DocumentState::of(doc()), before);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(DocumentState::of(doc()), after);
}

TEST_F(RasterFreeTransformTest, refusals_name_their_reason) {
  // Nothing is selected, and that is what makes the Background a refusal: its message offers a
  // selection as the way on.
  model_->layers().setActiveLayer(doc().background_layer()->id);
  EXPECT_FALSE(canvas_->rasterHost().divuzBeginFreeTransform());
  // Has to stop the test when it fails, since the entry is indexed next.
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0],
            "Free Transform: The Background cannot be transformed on its own \u2014 select an area first.");
  model_->layers().setActiveLayer(layer_);
  // Hidden directly in the document, after the ordinary layer is active again, so that visibility
  // is the only reason left to refuse.
  doc().layers.find(layer_)->visible = false;
  EXPECT_FALSE(canvas_->rasterHost().divuzBeginFreeTransform());
  EXPECT_EQ(failures_.back(), "Free Transform: The layer is hidden.");
}

}  // namespace

}  // namespace skiabridge

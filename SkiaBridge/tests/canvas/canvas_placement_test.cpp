// A pending smart-object placement on the raster canvas: shown with
// handles that move and scale it, confirmed by a click outside it, a double
// click on it or Return as one step, cancelled by Escape without a trace,
// and the current tool back afterwards; nudges and typed values keep a
// turned placement's turn.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/placement_tool.h"
#include "SkiaBridge/canvas-tools/raster_keys.h"
#include "SkiaBridge/canvas-tools/raster_transform_fields.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"

namespace skiabridge {

namespace {

// 40 by 20, so the placed box starts at a ratio of 2 : 1. The sizes and ratios expected in the
// tests below come from these numbers.
const std::string kArt =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"><rect width=\"40\" height=\"20\" "
    "fill=\"#00ff00\"/></svg>";

// Gives each test a 200 by 100 document at 72 pixels per inch, bound to a canvas. At that
// resolution a point is a pixel, so placement matrices and document coordinates can be compared
// directly.
class CanvasPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    SmartObjects::installRasterizer();
    canvas_ = WexoSkiaView::create(&host_);
    model_ = WexoDivuzModel::create();
    std::string error;
    // A failed assertion leaves SetUp here, so the canvas is never bound to a model whose document
    // could not be made.
    ASSERT_TRUE(model_->files().newDocumentWithWidth(200, 100, 72, 3, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
  }

  // Puts the artwork into the document as a pending placement; the canvas shows nothing of it
  // until beginPlacement gets the id. The check is an EXPECT because gtest's ASSERT cannot be used
  // in a function that returns a value.
  std::uint64_t place() {
    std::string error;
    const std::uint64_t id = model_->smartObjects().placeSmartObjectData(
        std::vector<std::uint8_t>(kArt.begin(), kArt.end()), "art.svg", nullptr, &error);
    EXPECT_NE(id, 0u) << error;
    return id;
  }

  WexoPoint view(double x, double y) const { return canvas_->rasterHost().rasterViewFromDoc({x, y}); }
  // Reads the box from the model on each call, so a copy taken before a drag can be compared with
  // the state after it.
  RasterTransformBox box(std::uint64_t id) const {
    RasterTransformBox b;
    EXPECT_TRUE(placement_box(*model_, id, &b));
    return b;
  }
  // Takes document coordinates and passes through the midpoint. The press must be taken by the
  // canvas; if it is not, the assertion ends only this helper, and the test itself runs on.
  void dragDoc(WexoPoint from, WexoPoint to, bool shift = false) {
    ASSERT_TRUE(canvas_->pointerDown(view(from.x, from.y), shift));
    canvas_->pointerDragged(view((from.x + to.x) / 2, (from.y + to.y) / 2), shift);
    canvas_->pointerDragged(view(to.x, to.y), shift);
    canvas_->pointerUp(view(to.x, to.y), shift);
  }

  // Members are destroyed from the last to the first: the model goes before the canvas, and the
  // canvas before the host whose address it was given.
  testing::CanvasTestHost host_;
  std::shared_ptr<WexoSkiaView> canvas_;
  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(CanvasPlacement, a_click_confirms_the_outlined_placement_and_gives_the_tool_back) {
  // The placement puts a tool of its own in place of the current one. Comparing type names at the
  // end shows that the same kind of tool is back, not that it is the same object.
  const std::string toolBefore = typeid(*canvas_->tool()).name();
  // An id that belongs to no placement is refused, and the later call with a real id still
  // succeeds.
  EXPECT_FALSE(canvas_->rasterHost().beginPlacement(12345));
  const std::uint64_t id = place();
  std::vector<std::string> reports;
  ASSERT_TRUE(canvas_->rasterHost().beginPlacement(id, [&](const std::string& s) { reports.push_back(s); }));
  EXPECT_TRUE(canvas_->rasterHost().placementActive());
  EXPECT_FALSE(canvas_->rasterHost().beginPlacement(id)) << "one placement at a time";
  canvas_->renderNow();
  ASSERT_NE(canvas_->presentedFrame(), nullptr);
  const RasterTransformBox placed = box(id);
  canvas_->pointerDown(view((placed.left + placed.right) / 2, (placed.top + placed.bottom) / 2));
  canvas_->pointerUp(view((placed.left + placed.right) / 2, (placed.top + placed.bottom) / 2));
  EXPECT_TRUE(canvas_->rasterHost().placementActive()) << "a click inside grabs the box";
  // A press 20 pixels beyond the bottom right corner is clear of the box and its handles. The
  // canvas takes this press as the confirmation.
  EXPECT_TRUE(canvas_->pointerDown(view(placed.right + 20, placed.bottom + 20)));
  canvas_->pointerUp(view(placed.right + 20, placed.bottom + 20));
  EXPECT_FALSE(canvas_->rasterHost().placementActive());
  // Confirming clears the pending id in the model as well as the canvas's own state, and the whole
  // placement becomes the single step "Place".
  EXPECT_EQ(model_->smartObjects().pendingPlacedSmartObject(), 0u);
  EXPECT_EQ(model_->undoLabel(), "Place");
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(typeid(*canvas_->tool()).name(), toolBefore);
}

TEST_F(CanvasPlacement, return_confirms_and_escape_cancels) {
  std::uint64_t id = place();
  ASSERT_TRUE(canvas_->rasterHost().beginPlacement(id));
  // False cancels and true confirms. Cancelling takes the layer out of the document again and
  // leaves the history empty, so there is nothing to undo.
  ASSERT_TRUE(canvas_->rasterHost().rasterEndPlacement(false));
  EXPECT_EQ(model_->divuzDocument()->layers.find(id), nullptr);
  EXPECT_TRUE(model_->historyLabels().empty());
  // With no placement under way the call answers false and changes nothing, even when asked to
  // confirm.
  EXPECT_FALSE(canvas_->rasterHost().rasterEndPlacement(true));

  id = place();
  ASSERT_TRUE(canvas_->rasterHost().beginPlacement(id));
  ASSERT_TRUE(canvas_->rasterHost().rasterEndPlacement(true));
  EXPECT_NE(model_->divuzDocument()->layers.find(id), nullptr);
  EXPECT_EQ(model_->historyLabels().size(), 1u);

  // Choosing another tool meanwhile keeps what was placed.
  id = place();
  ASSERT_TRUE(canvas_->rasterHost().beginPlacement(id));
  // Changing tools ends the placement as a confirmation does, hence the second history entry after
  // the one made above.
  canvas_->setActiveTool("zoom");
  EXPECT_FALSE(canvas_->rasterHost().placementActive());
  EXPECT_EQ(model_->historyLabels().size(), 2u);
}

TEST_F(CanvasPlacement, handles_move_and_scale_corners_keep_proportions_unless_shift) {
  const std::uint64_t id = place();
  ASSERT_TRUE(canvas_->rasterHost().beginPlacement(id));
  const RasterTransformBox b0 = box(id);
  ASSERT_NEAR(b0.right - b0.left, 40, 1e-6);
  ASSERT_NEAR(b0.bottom - b0.top, 20, 1e-6);
  // The bottom-right corner dragged 20 right and 30 down keeps 2 : 1.
  dragDoc({b0.right, b0.bottom}, {b0.right + 20, b0.bottom + 30});
  RasterTransformBox b = box(id);
  // The opposite corner is the anchor of a corner drag, so the left edge must not move while the
  // size changes. The drag itself, 20 by 30, is not in the ratio 2 : 1; the box keeps its
  // proportions and does not follow the pointer exactly.
  EXPECT_NEAR(b.left, b0.left, 1e-6);
  EXPECT_NEAR((b.right - b.left) / (b.bottom - b.top), 2, 1e-6);
  // With Shift the corner follows the pointer.
  dragDoc({b.right, b.bottom}, {b.right + 10, b.bottom - 5}, true);
  const RasterTransformBox free = box(id);
  EXPECT_NEAR(free.right, b.right + 10, 1e-6);
  EXPECT_NEAR(free.bottom, b.bottom - 5, 1e-6);
  // Through the anchor: stops at 0.02 of the diagonal.
  const RasterTransformBox through = placement_drag_box(b0, 2, {b0.right, b0.bottom}, {b0.left - 50, b0.top - 50}, false);
  // Handle 2 is the bottom right corner, dragged here 50 beyond the top left one. The scale stops
  // at 0.02, which leaves 0.02 * 40 = 0.8 pixels of width: the box neither turns inside out nor
  // shrinks to nothing.
  EXPECT_NEAR(through.right - through.left, 0.02 * 40, 1e-9);
  // An edge moves alone; inside moves the box.
  dragDoc({(free.left + free.right) / 2, free.top}, {(free.left + free.right) / 2, free.top - 6});
  // The middle of the top edge goes up by 6 and the bottom edge stays, so an edge handle changes
  // one dimension and ignores the proportions.
  EXPECT_NEAR(box(id).top, free.top - 6, 1e-6);
  EXPECT_NEAR(box(id).bottom, free.bottom, 1e-6);
  const RasterTransformBox before = box(id);
  dragDoc({(before.left + before.right) / 2, (before.top + before.bottom) / 2},
          {(before.left + before.right) / 2 + 7, (before.top + before.bottom) / 2 + 3});
  EXPECT_NEAR(box(id).left, before.left + 7, 1e-6);
  EXPECT_NEAR(box(id).top, before.top + 3, 1e-6);
  EXPECT_TRUE(canvas_->rasterHost().placementActive());
  // The drags changed the pending placement directly in the model, yet none of them wrote history.
  // That waits for the confirmation, so undo takes the object away in one go.
  EXPECT_TRUE(model_->historyLabels().empty()) << "no step before the confirmation";
  // A double click on the box confirms.
  const RasterTransformBox last = box(id);
  // The last argument is the click count. The point is one pixel inside the corner, and two clicks
  // there confirm instead of starting another drag.
  canvas_->pointerDown(view(last.left + 1, last.top + 1), false, false, false, 2);
  canvas_->pointerUp(view(last.left + 1, last.top + 1));
  EXPECT_FALSE(canvas_->rasterHost().placementActive());
  EXPECT_EQ(model_->undoLabel(), "Place");
}

TEST_F(CanvasPlacement, a_turned_placement_shows_its_bounds_and_keeps_its_turn_under_nudges_and_typed_values) {
  const std::uint64_t id = place();
  ASSERT_TRUE(canvas_->rasterHost().beginPlacement(id));
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  // A turn of 30 degrees followed by a move of the artwork's origin to (60, 20). The first four
  // numbers are the turn and the last two the move.
  const std::array<double, 6> turned{c, s, -s, c, 60, 20};
  ASSERT_TRUE(model_->smartObjects().setSmartObjectPlacement(id, &turned));
  const RasterTransformBox b = box(id);
  // 40 * 0.866 + 20 * 0.5 = 44.64, wider than the artwork itself.
  EXPECT_NEAR(b.right - b.left, 40 * c + 20 * s, 1e-6) << "the axis-aligned bounds";
  ASSERT_TRUE(canvas_->rasterHost().rasterKeyDown(RasterKey::right, "", 0, 0));
  std::array<double, 6> m{};
  std::array<double, 2> size{};
  ASSERT_TRUE(model_->smartObjects().smartObjectPlacement(id, &m, &size));
  EXPECT_NEAR(m[0], c, 1e-9);
  EXPECT_NEAR(m[1], s, 1e-9) << "the nudge keeps the turn";
  // One press of the arrow key moves the origin by one pixel, from 60 to 61, and touches only that
  // part of the matrix.
  EXPECT_NEAR(m[4], 61, 1e-9);
  ASSERT_TRUE(canvas_->rasterHost().divuzTransformSetField(WexoDivuzTransformFieldX, 80, 0, false));
  ASSERT_TRUE(model_->smartObjects().smartObjectPlacement(id, &m, &size));
  EXPECT_NEAR(m[1], s, 1e-9) << "a typed value keeps the turn";
  // The typed X is the left edge of the bounds, not the matrix origin. The turned lower left
  // corner lies 20 * 0.5 = 10 to the left of the origin, so the origin has to go to 90 for the
  // edge to be at 80.
  EXPECT_NEAR(box(id).left, 80, 1e-6);
  // A drag of the box makes it axis-aligned.
  const RasterTransformBox now = box(id);
  dragDoc({(now.left + now.right) / 2, (now.top + now.bottom) / 2}, {(now.left + now.right) / 2 + 4, (now.top + now.bottom) / 2});
  ASSERT_TRUE(model_->smartObjects().smartObjectPlacement(id, &m, &size));
  // A drag writes the placement anew from the axis-aligned box, so both turning terms are exactly
  // 0 and the turn is lost. Nudges and typed values avoid this by changing the existing matrix.
  EXPECT_EQ(m[1], 0);
  EXPECT_EQ(m[2], 0);
}

TEST_F(CanvasPlacement, points_become_pixels_at_the_documents_resolution) {
  std::string error;
  // The canvas is taken off the model before the document is replaced and bound again afterwards,
  // so it starts out on the new resolution.
  model_->unbindFromSkiaView();
  ASSERT_TRUE(model_->files().newDocumentWithWidth(400, 300, 144, 3, 1, 0xFFFFFF, &error)) << error;
  model_->bindToSkiaView(canvas_);
  const std::uint64_t id = place();
  ASSERT_TRUE(canvas_->rasterHost().beginPlacement(id));
  const std::array<double, 6> origin{100.0 / 40, 0, 0, 50.0 / 20, 0, 0};  // 100 × 50 pt at the origin
  ASSERT_TRUE(model_->smartObjects().setSmartObjectPlacement(id, &origin));
  const RasterTransformBox b = box(id);
  // At 144 pixels per inch a point of 1/72 inch is two pixels: 100 points become 200 pixels, and
  // 50 become 100. The matrix is in points while the box is in pixels.
  EXPECT_NEAR(b.right - b.left, 200, 1e-6);
  EXPECT_NEAR(b.bottom - b.top, 100, 1e-6);
}

}  // namespace

}  // namespace skiabridge

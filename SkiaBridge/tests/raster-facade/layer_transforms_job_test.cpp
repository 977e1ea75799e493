// The layer transforms job through the facade: the floating selection that
// changes nothing until it is committed, the fixed and corner commands'
// argument rules, scaling by kind, and moves that carry a vector mask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {
namespace {

using photodoc::testing::DocumentState;

// Drives moves, scaling, flips, corner effects and trapping on a 40 x 30 picture whose layer "A"
// holds a known gradient. A floating selection is begun, previewed at an offset, then committed or
// cancelled, and only a commit that moves it touches the document. Tests compare the document's
// state as text before and after, and count history labels to show that a command made one step or
// none. Two rectangle types meet here: IRect is top, left, bottom, right, while WexoDivuzRect is
// x, y, width, height.
class LayerTransformsJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
    layer_ = model_->layers().newLayer("A", "normal", 255, &error);
    ASSERT_NE(layer_, 0u) << error;
    auto& pixels = static_cast<photodoc::PixelLayer&>(*doc().layers.find(layer_));
    // Neighbouring pixels and planes get different values, so displaced pixels can be told apart.
    // The cast wraps at 256: row 29, column 39 of plane 2 gives 261 + 195 + 140 = 596, stored as
    // 84.
    for (std::size_t k = 0; k < pixels.planes.size(); ++k)
      for (std::int32_t r = 0; r < pixels.planes[k].rows; ++r)
        for (std::int32_t c = 0; c < pixels.planes[k].cols; ++c)
          pixels.planes[k].row(r)[c] = static_cast<std::uint8_t>(r * 9 + c * 5 + k * 70);
    // Only rows 5 to 19 and columns 5 to 29 become opaque. The 25 x 15 frame expected for the
    // duplicate later on comes from this area.
    pixels.alpha->fill_rect({5, 5, 20, 30}, 255);
  }
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  LayerTransformsJob& job() { return model_->transforms(); }
  void select(const photodoc::IRect& r) {
    // Converts from edges to the position and size that selectRect takes. A failed ASSERT leaves
    // only this helper, so the test would go on without a selection.
    std::string error;
    ASSERT_TRUE(model_->selection().selectRect({double(r.left), double(r.top), double(r.width()), double(r.height())}, 0, 0,
                                   false, &error))
        << error;
  }

  std::shared_ptr<WexoDivuzModel> model_;
  std::uint64_t layer_ = 0;
};

TEST_F(LayerTransformsJobTest, a_float_changes_nothing_until_it_is_committed_as_one_step) {
  select({8, 8, 16, 20});
  const std::size_t steps = model_->historyLabels().size();
  const std::string before = DocumentState::of(doc());
  WexoDivuzRect rect;
  std::string rgba, error;
  ASSERT_TRUE(job().beginFloatSelection(false, 0xFFFFFF, &rect, &rgba, &error)) << error;
  // Rows 8 to 16 and columns 8 to 20, ends exclusive, make a box 12 wide and 8 high, with four
  // bytes per pixel in the buffer.
  EXPECT_EQ(rect, (WexoDivuzRect{8, 8, 12, 8}));
  EXPECT_EQ(rgba.size(), 12u * 8u * 4u);
  // Beginning a float copies the pixels out; the document must be identical until the commit.
  EXPECT_EQ(DocumentState::of(doc()), before);
  EXPECT_FALSE(model_->canUndoNextStep());
  WexoDivuzRect preview;
  std::string previewRGBA;
  ASSERT_TRUE(job().floatPreview(5, 3, &preview, &previewRGBA, &error)) << error;
  // The preview covers the old place and the new one together. Columns 8 to 20 and 13 to 25 join
  // to a width of 17, rows 8 to 16 and 11 to 19 to a height of 11.
  EXPECT_EQ(preview, (WexoDivuzRect{8, 8, 17, 11}));
  EXPECT_EQ(previewRGBA.size(), 17u * 11u * 4u);

  job().cancelFloatSelection();
  EXPECT_FALSE(job().hasFloatSelection());
  EXPECT_EQ(DocumentState::of(doc()), before);
  EXPECT_EQ(model_->historyLabels().size(), steps);

  // The rectangle and pixel outputs may be null when the caller doesn't need them.
  ASSERT_TRUE(job().beginFloatSelection(false, 0xFFFFFF, nullptr, nullptr, &error));
  // Committing without an offset succeeds but records no step, so a click that doesn't move
  // anything leaves the history alone.
  EXPECT_TRUE(job().commitFloatSelection(0, 0, &error));
  EXPECT_EQ(DocumentState::of(doc()), before);
  EXPECT_EQ(model_->historyLabels().size(), steps);

  // With true as the first argument the original pixels stay in place, which is why the step has a
  // name of its own.
  ASSERT_TRUE(job().beginFloatSelection(true, 0xFFFFFF, nullptr, nullptr, &error));
  ASSERT_TRUE(job().commitFloatSelection(4, 2, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Duplicate Selection");
  EXPECT_FALSE(job().hasFloatSelection());
  // The commit has used up the float, so a second one has nothing to act on.
  EXPECT_FALSE(job().commitFloatSelection(1, 1, &error));
  EXPECT_EQ(error, "No floating selection.");
}

TEST_F(LayerTransformsJobTest, a_float_needs_a_selection_on_an_unlocked_pixel_layer) {
  std::string error;
  EXPECT_FALSE(job().beginFloatSelection(false, 0, nullptr, nullptr, &error));
  EXPECT_EQ(error, "There is no selection.");
  select({0, 0, 3, 3});
  // The lock is set on the layer directly. The selection is now valid, so the lock is the only
  // reason left to refuse.
  doc().layers.find(layer_)->locked = true;
  EXPECT_FALSE(job().beginFloatSelection(false, 0, nullptr, nullptr, &error));
  EXPECT_EQ(error, "The active layer is locked.");
  EXPECT_FALSE(job().hasFloatSelection());
}

TEST_F(LayerTransformsJobTest, copies_and_selected_pixels_move_by_the_offset_in_one_step_each) {
  std::string error;
  const std::uint64_t copy = job().duplicateLayer(layer_, 5, -3, &error);
  ASSERT_NE(copy, 0u) << error;
  EXPECT_EQ(model_->undoLabel(), "Duplicate Layer");
  const auto& moved = static_cast<const photodoc::PixelLayer&>(*doc().layers.find(copy));
  // The copy keeps its full 40 x 30 size and may reach outside the canvas: top 0 - 3 = -3, left 0
  // + 5 = 5, bottom 27, right 45.
  EXPECT_EQ(moved.bounds, (photodoc::IRect{-3, 5, 27, 45}));
  // The frame follows the opaque pixels and not the layer bounds: x 5 + 5 = 10, y 5 - 3 = 2, size
  // 25 x 15.
  EXPECT_EQ(job().transformFrameForLayer(copy), (WexoDivuzRect{10, 2, 25, 15}));

  select({8, 8, 16, 20});
  ASSERT_TRUE(job().moveSelectionPixels(layer_, 4, 2, 0xFFFFFF, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Move");
  // The selection travels with its pixels: rows 8 to 16 move down by 2, columns 8 to 20 move right
  // by 4.
  EXPECT_EQ(doc().selection.bounds, (photodoc::IRect{10, 12, 18, 24}));
  doc().layers.find(copy)->locked = true;
  const std::size_t steps = model_->historyLabels().size();
  EXPECT_FALSE(job().moveSelectionPixels(copy, 0, 1, 0xFFFFFF, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(model_->historyLabels().size(), steps);
}

TEST_F(LayerTransformsJobTest, kinds_past_the_table_flip_horizontally) {
  std::string error;
  // Kind 7 is not refused but handled as a horizontal flip, and the undo label says so. Kind 3 is
  // a real entry.
  ASSERT_TRUE(job().transformLayer(layer_, 7, 0xFFFFFF, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Flip Horizontal");
  ASSERT_TRUE(job().transformLayer(layer_, 3, 0xFFFFFF, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Rotate 90\u00b0 CW");
  EXPECT_FALSE(job().transformLayerMask(layer_, 0, 0xFFFFFF, &error));
  EXPECT_EQ(error, "the layer has no layer mask");
  // No layer has id 0, and the answer is an empty rectangle instead of an error.
  EXPECT_EQ(job().transformFrameForLayer(0), WexoDivuzRect{});
}

TEST_F(LayerTransformsJobTest, effects_take_exactly_eight_numbers_and_name_their_step) {
  std::string error;
  const std::vector<double> seven = {5, 5, 5, 30, 20, 30, 20};
  // The model has no document, yet the sentence is about the coordinates: their number is checked
  // first.
  auto empty = WexoDivuzModel::create();
  EXPECT_FALSE(empty->transforms().effect(2, seven, 1, 0, &error));
  EXPECT_EQ(error, "Effects: eight corner coordinates are required.");
  const std::vector<double> corners = {2, 5, 6, 30, 24, 33, 20, 4};
  ASSERT_TRUE(job().effect(2, corners, 1, 0xFFFFFF, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Perspective");
  // An effect number outside the known ones is carried out as Stretch.
  ASSERT_TRUE(job().effect(9, corners, 9, 0xFFFFFF, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Stretch");
  // The first two corner pairs form the top edge. Both are 2, 5 here, so the edge has length zero
  // and no mapping can be computed.
  const std::vector<double> flat = {2, 5, 2, 5, 24, 33, 20, 4};
  EXPECT_FALSE(job().effect(2, flat, 1, 0xFFFFFF, &error));
  EXPECT_EQ(error, "degenerate corners (top edge has no width)");
}

TEST_F(LayerTransformsJobTest, smart_objects_scale_by_placement_and_pixel_layers_by_resampling) {
  auto smart = std::make_unique<photodoc::SmartObjectLayer>();
  smart->name = "Placed";
  smart->source_bytes = {'<', 's', 'v', 'g', '/', '>'};
  smart->placement_bounds = {2, 2, 12, 12};
  // Inserted straight into the layer tree, which takes ownership and records no history. The undo
  // further down therefore takes back the scaling and not the insertion.
  const std::uint64_t smartId = doc().layers.insert(std::move(smart), 0, -1);
  std::string error;
  // The target box is given as top, left, bottom, right. The 10 x 10 placement grows to 20 rows by
  // 30 columns through its matrix and bounds.
  ASSERT_TRUE(job().scaleLayer(smartId, 0, 0, 20, 30, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Transform Smart Object");
  const auto& placed = static_cast<const photodoc::SmartObjectLayer&>(*doc().layers.find(smartId));
  EXPECT_EQ(placed.placement_bounds, (photodoc::IRect{0, 0, 20, 30}));
  // Only the placement changed: undo gives the old one back.
  EXPECT_NE(placed.placement_matrix, photodoc::kIdentityPlacement);
  // The reference taken before the undo is read again afterwards, so undo has to restore the
  // placement on the same layer object.
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(placed.placement_matrix, photodoc::kIdentityPlacement);
  EXPECT_EQ(placed.placement_bounds, (photodoc::IRect{2, 2, 12, 12}));

  ASSERT_TRUE(job().scaleLayer(layer_, 0, 0, 15, 20, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Scale Layer");
  // A pixel layer has no placement to adjust, so its planes are rebuilt at the new size: columns 0
  // to 20 give 20.
  EXPECT_EQ(static_cast<const photodoc::PixelLayer&>(*doc().layers.find(layer_)).planes[0].cols, 20);
}

TEST_F(LayerTransformsJobTest, a_vector_shape_layer_moves_its_path_in_one_undoable_step) {
  const std::string pathId = model_->pathsJob().createShapeLayerWithPathData("M4,4L12,4L12,12L4,12z", 0xFF0000, "Shape");
  ASSERT_FALSE(pathId.empty());
  // Creating the shape also makes its layer the active one, which is how its id is found here.
  const std::uint64_t shape = doc().active_layer;
  ASSERT_TRUE(job().layerMovesWithVectorMask(shape));
  ASSERT_TRUE(job().layerIsVectorShapeOnly(shape));
  const std::string vectorPath = *doc().layers.find(shape)->vectorMaskPathId;
  const std::string before = model_->pathsJob().pathDataFor(vectorPath);
  const std::size_t steps = model_->historyLabels().size();
  std::string error;
  // A move by nothing counts as success but must not add a step.
  EXPECT_TRUE(job().moveLayer(shape, 0, 0, &error));
  EXPECT_EQ(model_->historyLabels().size(), steps);
  ASSERT_TRUE(job().moveLayer(shape, 3, -2, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Move");
  const std::string moved = model_->pathsJob().pathDataFor(vectorPath);
  EXPECT_NE(moved, before);
  ASSERT_TRUE(model_->undo());
  // The path text must match exactly, so undo has to restore the stored path; moving it back by
  // arithmetic could leave rounding differences.
  EXPECT_EQ(model_->pathsJob().pathDataFor(vectorPath), before);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(model_->pathsJob().pathDataFor(vectorPath), moved);
  EXPECT_FALSE(job().layerMovesWithVectorMask(layer_));
}

TEST_F(LayerTransformsJobTest, trap_spreads_ink_of_a_cmyk_document_as_one_undoable_step) {
  std::string error;
  // The fixture's document is RGB, so the mode is refused although the width of 2 is valid.
  EXPECT_FALSE(job().trapWithWidth(2, &error));
  EXPECT_EQ(error, "Trap works only in CMYK Color mode.");

  auto cmyk = WexoDivuzModel::create();
  ASSERT_TRUE(cmyk->files().newDocumentWithWidth(30, 20, 72, 4, 1, 0xFFFFFF, &error)) << error;
  auto* layer = cmyk->divuzDocument()->active_pixel_layer();
  ASSERT_NE(layer, nullptr);
  // Stops the test before plane 3 is indexed if the document has fewer planes.
  ASSERT_GE(layer->planes.size(), 4u);
  for (std::int32_t r = 0; r < layer->planes[0].rows; ++r)
    for (std::int32_t c = 0; c < layer->planes[0].cols; ++c) {
      // Lower values mean more ink and 255 means none. Cyan gets a single column at 10 with value
      // 40, inside a solid black band over columns 8 to 15.
      layer->planes[0].row(r)[c] = static_cast<std::uint8_t>(c == 10 ? 40 : 255);
      layer->planes[3].row(r)[c] = static_cast<std::uint8_t>(c >= 8 && c < 16 ? 0 : 255);
    }
  // Taken after the ink was written directly into the planes, so undoing the trap must lead back
  // to this state and not to the blank page.
  const std::string before = DocumentState::of(*cmyk->divuzDocument());
  const std::size_t steps = cmyk->historyLabels().size();
  EXPECT_FALSE(cmyk->transforms().trapWithWidth(11, &error));
  EXPECT_EQ(error, "Trap width must be from 1 to 10 pixels.");
  EXPECT_EQ(cmyk->historyLabels().size(), steps);

  ASSERT_TRUE(cmyk->transforms().trapWithWidth(2, &error)) << error;
  ASSERT_EQ(cmyk->historyLabels().size(), steps + 1);
  EXPECT_EQ(cmyk->historyLabels().back(), "Trap");
  // Cyan spreads two pixels under the black band and nowhere else.
  EXPECT_EQ(layer->planes[0].row(5)[8], 40);
  EXPECT_EQ(layer->planes[0].row(5)[12], 40);
  EXPECT_EQ(layer->planes[0].row(5)[13], 255);
  const std::string after = DocumentState::of(*cmyk->divuzDocument());
  ASSERT_TRUE(cmyk->undo());
  EXPECT_EQ(DocumentState::of(*cmyk->divuzDocument()), before);
  ASSERT_TRUE(cmyk->redo());
  EXPECT_EQ(DocumentState::of(*cmyk->divuzDocument()), after);
}

}  // namespace
}  // namespace skiabridge

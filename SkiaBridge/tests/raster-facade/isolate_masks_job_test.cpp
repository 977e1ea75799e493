// The AI subject mask commands through the raster facade: prompt points
// and overlap from the selection, Isolate Background's four outputs as one
// step, and Remove Object's buffer operations with their sentences.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "SkiaBridge/values/WexoDivuzConvertOptions.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/isolate_masks_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {
namespace {

// Runs the subject mask commands against a fresh 40 x 30 picture of one flat colour. Masks travel
// as strings with one byte per pixel, row after row, next to a claimed width and height that must
// match both the byte count and the picture. A successful isolate is read back through the undo
// label, the number of root layers and the selection, and a refused one through its error
// sentence. The expand and feather operations are static: they work on plain buffers and need no
// document.
class IsolateMasksJobTest : public ::testing::Test {
 protected:
  // The output test also calls this by hand to replace the model between cases. A failed ASSERT
  // then leaves only this method, not the calling loop.
  void SetUp() override {
    platform::mark_main_thread();
    model = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0x336699, &error)) << error;
  }

  // 255 inside the rectangle, 0 elsewhere, picture-sized.
  std::string rect_mask(int x0, int y0, int x1, int y1, int w = 40, int h = 30) const {
    // The width is widened before the multiplication, so the product is computed as size_t. The
    // far edges x1 and y1 are exclusive: rect_mask(5, 5, 20, 20) sets 15 x 15 pixels, the first at
    // index 5 * 40 + 5 = 205.
    std::string m(std::size_t(w) * h, '\0');
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) m[std::size_t(y) * w + x] = char(255);
    return m;
  }

  // Counts top-level layers only; a layer inside a group would not change it.
  std::size_t root_count() const { return model->divuzDocument()->layers.roots.size(); }

  std::shared_ptr<WexoDivuzModel> model;
};

TEST_F(IsolateMasksJobTest, prompt_points_and_overlap_follow_the_selection) {
  EXPECT_TRUE(model->isolateMasks().promptPoints(3, 4).empty());
  EXPECT_DOUBLE_EQ(model->isolateMasks().selectionOverlap(rect_mask(5, 5, 20, 20), 40, 30), 0.0);
  std::string error;
  // The rectangle is x, y, width, height, so it ends at 20 on both axes and covers exactly the
  // pixels of rect_mask(5, 5, 20, 20). That is why the overlap below is a full 1.0.
  ASSERT_TRUE(model->selection().selectRect({5, 5, 15, 15}, 0, 0, false, &error)) << error;
  const std::vector<photodoc::PromptPoint> points = model->isolateMasks().promptPoints(3, 4);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.front().label, 1);
  // Zeros give no points even though a selection now exists.
  EXPECT_TRUE(model->isolateMasks().promptPoints(0, 0).empty());
  EXPECT_DOUBLE_EQ(model->isolateMasks().selectionOverlap(rect_mask(5, 5, 20, 20), 40, 30), 1.0);
  // 30 x 40 also needs 1200 bytes, so a check of the length alone would let this mask through. The
  // next call claims the right size but carries only 1190 bytes. Both report 0.0 instead of an
  // error.
  EXPECT_DOUBLE_EQ(model->isolateMasks().selectionOverlap(rect_mask(5, 5, 20, 20), 30, 40), 0.0);
  EXPECT_DOUBLE_EQ(model->isolateMasks().selectionOverlap(rect_mask(5, 5, 20, 20).substr(10), 40, 30), 0.0);
}

TEST_F(IsolateMasksJobTest, each_output_is_one_step_labelled_isolate_background) {
  // Outputs 0 and 1 each add a root layer. Output 2 puts a mask on the active layer and output 3
  // only sets the selection, so neither changes the count.
  struct Case {
    std::int64_t output;
    std::size_t roots_added;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 0}, Case{3, 0}}) {
    // A new model for each case keeps the selection, layers and history of the previous output out
    // of this one.
    SetUp();
    std::string error;
    // The Background takes no layer mask: refused, nothing recorded.
    if (c.output == 2) {
      EXPECT_FALSE(model->isolateMasks().isolate(rect_mask(0, 0, 20, 30), 40, 30, 0, false, 2, 0, &error));
      EXPECT_EQ(error, "the Background cannot have a layer mask; convert it to a layer first");
      // The new layer gives output 2 something other than the Background to mask.
      ASSERT_NE(model->layers().newLayer("Top", "normal", 255, &error), 0u) << error;
    }
    // Counted after the extra layer of output 2, so only what isolate itself adds is measured.
    const std::size_t before = root_count();
    ASSERT_TRUE(model->isolateMasks().isolate(rect_mask(0, 0, 20, 30), 40, 30, 0, false, c.output, 0, &error))
        << c.output << ": " << error;
    EXPECT_EQ(model->undoLabel(), "Isolate Background") << c.output;
    EXPECT_EQ(root_count(), before + c.roots_added) << c.output;
    if (c.output == 3) EXPECT_EQ(model->selection().selectionBounds(), (WexoDivuzRect{0, 0, 20, 30}));
    if (c.output == 2) EXPECT_TRUE(model->channelsAndMasks().maskTargeted());
    // A single undo must bring back both the layer count and the empty selection, which shows that
    // the output was recorded as one step.
    ASSERT_TRUE(model->undo());
    EXPECT_EQ(root_count(), before);
    EXPECT_FALSE(model->selection().hasSelection());
  }
}

TEST_F(IsolateMasksJobTest, invert_and_refine_change_the_mask_that_lands) {
  std::string error;
  ASSERT_TRUE(model->isolateMasks().isolate(rect_mask(0, 0, 20, 30), 40, 30, 0, true, 3, 0, &error)) << error;
  // The mask covers columns 0 to 19, so its inverse starts at column 20 and is 20 wide over the
  // full height of 30.
  EXPECT_EQ(model->selection().selectionBounds(), (WexoDivuzRect{20, 0, 20, 30}));
  // A flat picture gives the guided filter nothing to follow: the edge
  // softens but the selection keeps its place.
  ASSERT_TRUE(model->isolateMasks().isolate(rect_mask(0, 0, 20, 30), 40, 30, 3, false, 3, 0, &error)) << error;
  const WexoDivuzRect b = model->selection().selectionBounds();
  EXPECT_EQ(b.x, 0);
  // Softening may push the edge outwards, so the width has a lower limit and no exact value.
  EXPECT_GE(b.width, 20);
}

TEST_F(IsolateMasksJobTest, refusals_leave_the_document_alone) {
  std::string error;
  const std::size_t before = root_count();
  struct Case {
    std::string mask;
    std::int64_t width, height, radius;
    const char* sentence;
  };
  // The first mask has the right number of bytes but swapped sides, the second is one byte short.
  // Radii 21 and -1 lie just outside the accepted values; 0 is accepted in the other tests and
  // skips refining, though the sentence speaks of 1 to 20.
  const Case cases[] = {
      {rect_mask(0, 0, 5, 5), 30, 40, 0, "That mask is not the size of the picture."},
      {rect_mask(0, 0, 5, 5).substr(1), 40, 30, 0, "That mask is not the size of the picture."},
      {rect_mask(0, 0, 5, 5), 40, 30, 21, "The refine radius must be between 1 and 20 px."},
      {rect_mask(0, 0, 5, 5), 40, 30, -1, "The refine radius must be between 1 and 20 px."},
  };
  for (const Case& c : cases) {
    // Output 0 adds a root layer when it succeeds, so the count after the loop would reveal a
    // refusal that had already changed the document.
    EXPECT_FALSE(model->isolateMasks().isolate(c.mask, c.width, c.height, c.radius, false, 0, 0, &error));
    EXPECT_EQ(error, c.sentence);
  }
  EXPECT_EQ(root_count(), before);
  ASSERT_TRUE(model->modes().convertToMode(4, WexoDivuzConvertOptions{}, &error)) << error;
  EXPECT_FALSE(model->isolateMasks().isolate(rect_mask(0, 0, 5, 5), 40, 30, 0, false, 3, 0, &error));
  EXPECT_EQ(error, "Isolate Background works on an RGB or Grayscale picture. Convert it with Image ▸ Mode ▸ RGB Color "
                   "first.");
  // A model without a document must refuse as well; only the result is checked here, not the
  // sentence.
  auto empty = WexoDivuzModel::create();
  EXPECT_FALSE(empty->isolateMasks().isolate(rect_mask(0, 0, 5, 5), 40, 30, 0, false, 3, 0, &error));
}

TEST_F(IsolateMasksJobTest, expand_and_feather_buffers) {
  std::string error;
  std::string mask(100, '\0');
  // Index 55 is row 5, column 5 of the 10 x 10 mask. Index 54 is its left neighbour at distance 1,
  // and 44 is the diagonal one at row 4, column 4.
  mask[55] = char(255);
  const std::optional<std::string> grown = IsolateMasksJob::expandMask(mask, 10, 10, 1, &error);
  ASSERT_TRUE(grown) << error;
  EXPECT_EQ(static_cast<unsigned char>((*grown)[54]), 255);
  EXPECT_EQ(static_cast<unsigned char>((*grown)[44]), 0);  // diagonal is √2 away
  // Radius 0 is valid and returns the mask unchanged, while 51 is one past the limit.
  EXPECT_EQ(IsolateMasksJob::expandMask(mask, 10, 10, 0, &error), mask);
  EXPECT_FALSE(IsolateMasksJob::expandMask(mask, 10, 10, 51, &error));
  EXPECT_EQ(error, "dilate_mask: the radius must be 0…50");
  // 10 x 11 needs 110 bytes and the mask has 100.
  EXPECT_FALSE(IsolateMasksJob::expandMask(mask, 10, 11, 2, &error));
  EXPECT_EQ(error, "The selection mask could not be read.");
  // A claimed size whose product overflows 32 bits is refused before any
  // allocation.
  EXPECT_FALSE(IsolateMasksJob::expandMask(mask, 70000, 70000, 2, &error));
  EXPECT_EQ(error, "The selection mask could not be read.");

  // A 4 x 4 patch with four bytes per pixel, so a row takes 16 bytes. The patch is changed in
  // place, hence the copy to compare with.
  std::string patch(4 * 4 * 4, char(255));
  const std::string before = patch;
  EXPECT_TRUE(IsolateMasksJob::featherPatch(patch, 4, 4, 16, 0, &error));
  EXPECT_EQ(patch, before);
  // A stride of 15 cannot hold a row of 4 pixels at 4 bytes each.
  EXPECT_FALSE(IsolateMasksJob::featherPatch(patch, 4, 4, 15, 2, &error));
  EXPECT_EQ(error, "The patch could not be read.");
  EXPECT_FALSE(IsolateMasksJob::featherPatch(patch, 4, 4, 16, 21, &error));
  EXPECT_EQ(error, "feather_patch_rgba: the radius must be 0…20");
  // The stride of 1 << 22 does fit a row of 1 << 20 pixels, so the refusal has to come from the
  // total: 1 << 42 bytes claimed against 64 present.
  EXPECT_FALSE(IsolateMasksJob::featherPatch(patch, 1 << 20, 1 << 20, 1 << 22, 2, &error));
  EXPECT_EQ(error, "The patch could not be read.");
}

}  // namespace
}  // namespace skiabridge

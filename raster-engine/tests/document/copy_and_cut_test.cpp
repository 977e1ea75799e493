/*
 * Exercises copy_selection and cut_selection on small in-memory documents, checking the clipboard
 * they fill, the layer pixels a cut leaves and the exact refusal texts. Doc supplies a document,
 * its History and one patterned layer; a test sets a selection, runs the operation and compares
 * samples. Rects are top, left, bottom, right with the last two exclusive, and plane indices count
 * from the corner of the rect that owns the plane, so the same pixel often has different indices
 * in the clipboard and in the layer.
 */
#include "raster-engine/edits/copy_and_cut.h"

#include <gtest/gtest.h>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_group;
using testing::add_pixels;
using testing::at;

// A 10 x 12 document with "Layer 1" over rows 2 to 7 and columns 2 to 9. An alpha of -1 gives an
// opaque layer. The document owns the layer, so the raw pointer must not be used after doc is
// gone.
struct Doc {
  std::unique_ptr<DivuzDocument> doc;
  History history;
  PixelLayer* layer;
  explicit Doc(int alpha = -1, Mode mode = Mode::RGB, std::int32_t depth = 8)
      : doc(testing::layered_doc(mode, 10, 12, depth)) {
    std::vector<std::uint8_t> values(static_cast<std::size_t>(mode_plane_count(mode)), 60);
    layer = add_pixels(*doc, "Layer 1", {2, 2, 8, 10}, values, alpha);
    testing::fill_pattern(*layer);
  }
  // Drops the mask of an earlier call first, because a mask left behind would no longer match the
  // new rect. A negative mask_value means a plain rectangle; 0 still makes a mask, one that
  // selects nothing.
  void select(const IRect& r, int mask_value = -1) {
    doc->selection.bounds = r;
    doc->selection.mask.reset();
    if (mask_value >= 0) doc->selection.mask = Plane8::allocate(r.height(), r.width(), static_cast<std::uint8_t>(mask_value));
  }
};

TEST(CopySelection, copies_the_layer_under_the_selection_only) {
  Doc d;
  d.select({0, 0, 5, 5});
  Clipboard clip;
  ASSERT_TRUE(copy_selection(*d.doc, d.layer->id, clip, false, nullptr));
  EXPECT_EQ(clip.rect, (IRect{2, 2, 5, 5}));  // selection ∩ layer
  EXPECT_FALSE(clip.alpha);                     // a plain rectangle over an opaque layer
  // Both planes start at canvas (2, 2) here, so equal indices name the same pixel.
  EXPECT_EQ(at(clip.planes[1], 1, 2), at(d.layer->planes[1], 1, 2));
  EXPECT_TRUE(clip.has_source);
  EXPECT_EQ(clip.source_serial, d.doc->serial);
  EXPECT_FALSE(clip.is_blank());
  // This rect lies wholly inside the layer, so the mask alone decides the clipboard alpha.
  d.select({3, 3, 6, 6}, 90);
  ASSERT_TRUE(copy_selection(*d.doc, d.layer->id, clip, false, nullptr));
  ASSERT_TRUE(clip.alpha);
  EXPECT_EQ(at(*clip.alpha, 0, 0), 90);
  Doc translucent(200);
  translucent.select({3, 3, 6, 6}, 90);
  ASSERT_TRUE(copy_selection(*translucent.doc, translucent.layer->id, clip, false, nullptr));
  // Layer alpha and mask multiply with rounding: 200 * 90 = 18000, plus 127 is 18127, and divided
  // by 255 that gives 71.
  EXPECT_EQ(at(*clip.alpha, 1, 1), (200 * 90 + 127) / 255);
}

TEST(CopySelection, refuses_with_its_sentences_and_leaves_the_record) {
  Doc d;
  d.layer->locked = true;
  Clipboard clip;
  // A marker rect: it must come through all the refusals below unchanged.
  clip.rect = {1, 1, 2, 2};
  std::string error;
  EXPECT_FALSE(copy_selection(*d.doc, d.layer->id, clip, false, &error));
  EXPECT_EQ(error, "Copy: no selection");
  // Rows and columns 0 to 1 end just where the layer begins at 2, so the two rects share an edge
  // but no pixel.
  d.select({0, 0, 2, 2});
  EXPECT_FALSE(copy_selection(*d.doc, d.layer->id, clip, false, &error));
  EXPECT_EQ(error, "Copy: the selection does not touch 'Layer 1'");
  EXPECT_FALSE(copy_selection(*d.doc, 999, clip, false, &error));
  EXPECT_EQ(error, "layer 999 does not exist");
  GroupLayer* group = add_group(*d.doc, "Folder");
  EXPECT_FALSE(copy_selection(*d.doc, group->id, clip, false, &error));
  EXPECT_EQ(error, "'Folder' is not a pixel layer");
  EXPECT_EQ(clip.rect, (IRect{1, 1, 2, 2}));
  d.select({2, 2, 4, 4});
  EXPECT_TRUE(copy_selection(*d.doc, d.layer->id, clip, false, nullptr));  // locked layers copy
}

TEST(CopySelection, a_16_bit_copy_carries_the_16_bit_samples) {
  Doc d(200, Mode::RGB, 16);
  d.select({3, 3, 6, 7});
  Clipboard clip;
  ASSERT_TRUE(copy_selection(*d.doc, d.layer->id, clip, false, nullptr));
  ASSERT_TRUE(clip.has_deep_planes());
  // The clipboard starts one row and one column inside the layer, so its row 1, column 2 is the
  // layer's row 2, column 3.
  EXPECT_EQ(clip.deep_planes[2].row(1)[2], d.layer->deep_planes[2].row(2)[3]);
  EXPECT_EQ(clip.deep_alpha->row(0)[0], d.layer->deep_alpha->row(1)[1]);
  EXPECT_EQ(at(*clip.alpha, 0, 0), clip.deep_alpha->row(0)[0] >> 8);
}

TEST(CopyMerged, composites_visible_roots_over_the_canvas_part) {
  Doc d(-1);
  // Covers the whole canvas above the other layers with samples of 1, so counting it by mistake
  // would show in every pixel compared below.
  PixelLayer* hidden = add_pixels(*d.doc, "hidden", {0, 0, 10, 12}, {1, 1, 1});
  hidden->visible = false;
  // Reaches three pixels past the top left corner of the canvas; the merged copy has to clip it to
  // {0, 0, 4, 4}.
  d.select({-3, -3, 4, 4});
  Clipboard clip;
  ASSERT_TRUE(copy_selection(*d.doc, 0, clip, true, nullptr));
  EXPECT_EQ(clip.rect, (IRect{0, 0, 4, 4}));
  EXPECT_EQ(at(clip.planes[0], 0, 0), 255);  // the white Background
  // Canvas pixel (3, 3) is (1, 1) in the layer, which begins at (2, 2).
  EXPECT_EQ(at(clip.planes[0], 3, 3), at(d.layer->planes[0], 1, 1));
  EXPECT_EQ(at(*clip.alpha, 0, 0), 255);
  d.select({0, 0, 4, 4}, 100);
  ASSERT_TRUE(copy_selection(*d.doc, 0, clip, true, nullptr));
  EXPECT_EQ(at(*clip.alpha, 2, 2), 100);
  std::string error;
  d.select({20, 20, 30, 30});
  EXPECT_FALSE(copy_selection(*d.doc, 0, clip, true, &error));
  EXPECT_EQ(error, "Copy Merged: the selection is off the canvas");
}

TEST(CopyMerged, refuses_what_the_plain_composite_would_misdraw_and_takes_a_compositor) {
  Doc d;
  d.layer->blend = static_cast<LayerBlend>(kBlendMultiply);
  d.select({0, 0, 4, 4});
  Clipboard clip;
  std::string error;
  EXPECT_FALSE(copy_selection(*d.doc, 0, clip, true, &error));
  EXPECT_EQ(error, "Copy Merged: 'Layer 1' uses a blend mode other than Normal, which this composite cannot draw");
  std::vector<std::uint64_t> seen;
  // Stands in for the built-in composite and records the ids it is handed. The Multiply layer
  // refused above is accepted with it, so the blend check applies to the built-in composite alone.
  const CompositeFn own = [&](const DivuzDocument&, const std::vector<std::uint64_t>& ids, const IRect&,
                              std::vector<Plane8>& planes, std::optional<Plane8>& alpha) {
    seen = ids;
    planes[0].fill(33);
    alpha.reset();  // a compositor without alpha: opaque
    return true;
  };
  ASSERT_TRUE(copy_selection(*d.doc, 0, clip, true, nullptr, own));
  // The Background and "Layer 1".
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(at(clip.planes[0], 0, 0), 33);
  // The missing alpha is replaced by a full one.
  EXPECT_EQ(at(*clip.alpha, 0, 0), 255);
  const CompositeFn failing = [](const DivuzDocument&, const std::vector<std::uint64_t>&, const IRect&,
                                 std::vector<Plane8>&, std::optional<Plane8>&) { return false; };
  EXPECT_FALSE(copy_selection(*d.doc, 0, clip, true, &error, failing));
  EXPECT_EQ(error, "Copy Merged: composite failed");
}

TEST(ClipboardIsBlank, only_for_nothing_or_a_zero_alpha) {
  Clipboard clip;
  EXPECT_TRUE(clip.is_blank());
  clip.rect = {0, 0, 2, 2};
  clip.planes.push_back(Plane8::allocate(2, 2, 5));
  EXPECT_FALSE(clip.is_blank());
  // Zero alpha makes the clipboard blank although its colour samples are 5; a single alpha sample
  // of 1 is enough to end that.
  clip.alpha = Plane8::allocate(2, 2, 0);
  EXPECT_TRUE(clip.is_blank());
  clip.alpha->row(1)[1] = 1;
  EXPECT_FALSE(clip.is_blank());
}

TEST(CutSelection, clears_to_the_fill_colour_or_lowers_alpha_in_one_step) {
  Doc opaque;
  opaque.select({2, 2, 5, 5}, 255);
  // One half-selected corner pixel, so a single cut covers both full and partial replacement.
  opaque.doc->selection.mask->row(0)[0] = 128;
  const std::vector<std::uint8_t> red{255, 0, 0};
  // Read before the cut, which overwrites this sample.
  const std::uint8_t before = at(opaque.layer->planes[0], 0, 0);
  Clipboard clip;
  ASSERT_TRUE(cut_selection(*opaque.doc, opaque.history, opaque.layer->id, clip, nullptr, &red));
  EXPECT_EQ(at(opaque.layer->planes[0], 1, 1), 255);
  EXPECT_EQ(at(opaque.layer->planes[1], 1, 1), 0);
  // The old sample and the fill are mixed by the mask, 127 parts to 128, with rounding. A sample
  // of 60 would give (7620 + 32640 + 127) / 255 = 158.
  EXPECT_EQ(at(opaque.layer->planes[0], 0, 0), (127 * before + 255 * 128 + 127) / 255);
  EXPECT_EQ(opaque.history.labels(), std::vector<std::string>{"Cut"});
  ASSERT_TRUE(clip.alpha);
  Doc translucent(200);
  translucent.select({2, 2, 5, 5});
  const std::uint8_t colour = at(translucent.layer->planes[0], 1, 1);
  ASSERT_TRUE(cut_selection(*translucent.doc, translucent.history, translucent.layer->id, clip, nullptr));
  EXPECT_EQ(at(*translucent.layer->alpha, 1, 1), 0);
  // With an alpha plane the cut lowers alpha to 0 and leaves the colour sample beneath as it was.
  EXPECT_EQ(at(translucent.layer->planes[0], 1, 1), colour);
}

TEST(CutSelection, bitmap_documents_keep_two_levels) {
  auto doc = testing::layered_doc(Mode::Bitmap, 4, 4);
  History history;
  doc->selection.bounds = {0, 0, 4, 4};
  // A partial mask on purpose: plain mixing at 100 of 255 could leave grey values, while the check
  // below accepts just 0 and 255.
  doc->selection.mask = Plane8::allocate(4, 4, 100);
  auto* background = static_cast<PixelLayer*>(doc->layers.roots[0].get());
  background->planes[0].fill(0);
  Clipboard clip;
  ASSERT_TRUE(cut_selection(*doc, history, background->id, clip, nullptr));
  for (std::int32_t r = 0; r < 4; ++r)
    for (std::int32_t c = 0; c < 4; ++c) EXPECT_TRUE(at(background->planes[0], r, c) % 255 == 0);
}

TEST(CutSelection, refuses_locked_layers_and_open_steps_without_copying) {
  Doc d;
  d.select({2, 2, 5, 5});
  d.layer->locked = true;
  Clipboard clip;
  std::string error;
  EXPECT_FALSE(cut_selection(*d.doc, d.history, d.layer->id, clip, &error));
  EXPECT_EQ(error, "'Layer 1' is locked");
  d.layer->locked = false;
  d.history.begin("Other");
  EXPECT_FALSE(cut_selection(*d.doc, d.history, d.layer->id, clip, &error));
  EXPECT_EQ(error, "a History step is already open");
  // Neither refusal has filled the clipboard, so the lock and the open step are checked before
  // anything is copied.
  EXPECT_TRUE(clip.planes.empty());
  // The open step has to go first, or the next call would be refused for that reason and not for
  // its selection.
  d.history.drop_open_step();
  d.select({0, 0, 1, 1});
  EXPECT_FALSE(cut_selection(*d.doc, d.history, d.layer->id, clip, &error));
  EXPECT_EQ(error, "Cut: the selection does not touch 'Layer 1'");
}

}  // namespace
}  // namespace photodoc

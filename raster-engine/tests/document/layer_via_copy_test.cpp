/*
 * Checks copying or cutting selected pixels into a new layer, and clearing them, on a document
 * with a Background and one pixel layer above it. Each test builds its own Doc, sets a selection,
 * runs the edit with that Doc's History, then reads planes, selection and undo label.
 * layer_via_copy returns the new layer's id, or 0 when it refuses. Rectangles are top, left,
 * bottom, right, while offsets are dx, then dy, and plane positions count from the layer's own
 * corner.
 */
#include "raster-engine/edits/layer_via_copy.h"

#include <gtest/gtest.h>

#include <functional>

#include "raster-engine/tests/history_test_support.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;
using testing::at;

// doc has to stay declared before the two raw pointers: members are initialised in declaration
// order, and both pointers are read out of doc, which owns the layers.
struct Doc {
  std::unique_ptr<DivuzDocument> doc = testing::layered_doc(Mode::RGB, 20, 24);
  History history;
  PixelLayer* background = doc->background_layer();
  PixelLayer* layer = add_pixels(*doc, "Layer 1", {2, 2, 16, 20}, {60, 70, 80}, 200);
  Doc() {
    testing::fill_pattern(*background);
    testing::fill_pattern(*layer, 3);
  }
  // A negative mask_value leaves the mask unset, which counts as full coverage of the rectangle; 0
  // to 255 gives a uniform mask of the rectangle's size.
  void select(const IRect& r, int mask_value = -1) {
    doc->selection.bounds = r;
    doc->selection.mask.reset();
    if (mask_value >= 0)
      doc->selection.mask = Plane8::allocate(r.height(), r.width(), static_cast<std::uint8_t>(mask_value));
  }
  // The cast is unchecked, so id must belong to a pixel layer; an unknown id gives null.
  PixelLayer* pixel(std::uint64_t id) { return static_cast<PixelLayer*>(doc->layers.find(id)); }
};

TEST(LayerViaCopy, lifts_the_selection_into_a_new_layer_above_the_source) {
  Doc d;
  d.doc->active_layer = d.background->id;
  d.select({4, 4, 8, 10});
  const auto before = testing::snapshot(*d.doc);
  const std::uint64_t id = layer_via_copy(*d.doc, d.history, d.background->id, 0, 0, false, nullptr);
  ASSERT_NE(id, 0u);
  PixelLayer* copy = d.pixel(id);
  EXPECT_EQ(copy->bounds, (IRect{4, 4, 8, 10}));
  EXPECT_EQ(d.doc->layers.index_of(id), d.doc->layers.index_of(d.background->id) + 1);
  EXPECT_EQ(d.doc->active_layer, id);
  ASSERT_TRUE(copy->alpha);
  EXPECT_EQ(at(*copy->alpha, 2, 3), 255);  // a plain rectangle over the Background
  // The copy starts at (4, 4), so its row 1, column 2 is document row 5, column 6.
  EXPECT_EQ(at(copy->planes[1], 1, 2), at(d.background->planes[1], 5, 6));
  EXPECT_EQ(d.history.undo_label(), "Layer Via Copy");
  ASSERT_TRUE(d.history.undo(*d.doc));
  EXPECT_EQ(d.doc->layers.find(id), nullptr);
  EXPECT_EQ(d.doc->active_layer, d.background->id);
  EXPECT_EQ(testing::snapshot(*d.doc), before);
}

TEST(LayerViaCopy, alpha_is_coverage_times_the_layer_alpha) {
  Doc d;
  d.select({4, 4, 8, 10}, 100);
  const std::uint64_t id = layer_via_copy(*d.doc, d.history, d.layer->id, 0, 0, false, nullptr);
  ASSERT_NE(id, 0u);
  // 20127 / 255 truncates to 78; the added 127 makes the integer division round to nearest.
  EXPECT_EQ(at(*d.pixel(id)->alpha, 0, 0), (200 * 100 + 127) / 255);
}

TEST(LayerViaCut, clears_the_source_and_fills_an_opaque_layer) {
  Doc d;
  d.select({4, 4, 8, 10});
  ASSERT_NE(layer_via_copy(*d.doc, d.history, d.layer->id, 0, 0, true, nullptr), 0u);
  EXPECT_EQ(at(*d.layer->alpha, 2, 2), 0);  // layer with alpha: transparent
  EXPECT_EQ(d.history.undo_label(), "Layer Via Cut");
  // The Background has no alpha to clear, so the cut area takes this fill, one value per plane.
  const std::vector<std::uint8_t> red{200, 10, 20};
  Doc flat;
  flat.select({4, 4, 8, 10});
  ASSERT_NE(layer_via_copy(*flat.doc, flat.history, flat.background->id, 0, 0, true, nullptr, &red), 0u);
  EXPECT_EQ(at(flat.background->planes[0], 5, 5), 200);
  EXPECT_EQ(at(flat.background->planes[2], 5, 5), 20);
}

TEST(LayerViaCopy, an_offset_moves_the_layer_and_the_selection_clipped_to_the_canvas) {
  Doc d;
  d.select({4, 4, 8, 10}, 90);
  const std::uint64_t id = layer_via_copy(*d.doc, d.history, d.layer->id, 5, -3, false, nullptr);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(d.pixel(id)->bounds, (IRect{1, 9, 5, 15}));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{1, 9, 5, 15}));
  Doc off;
  off.select({4, 4, 8, 10});
  ASSERT_NE(layer_via_copy(*off.doc, off.history, off.layer->id, 0, -6, false, nullptr), 0u);
  EXPECT_EQ(off.doc->selection.bounds, (IRect{0, 4, 2, 10}));  // rows -2..2 keep 0..2
  // 100 columns is past the 24-column canvas: the layer is still made, but the selection ends
  // empty and without a mask. Undo has to restore the selection too.
  Doc gone;
  gone.select({4, 4, 8, 10});
  ASSERT_NE(layer_via_copy(*gone.doc, gone.history, gone.layer->id, 100, 0, false, nullptr), 0u);
  EXPECT_TRUE(gone.doc->selection.bounds.empty());
  EXPECT_FALSE(gone.doc->selection.mask);
  ASSERT_TRUE(gone.history.undo(*gone.doc));
  EXPECT_EQ(gone.doc->selection.bounds, (IRect{4, 4, 8, 10}));
}

TEST(LayerViaCopy, refuses_with_its_sentences_before_any_step) {
  struct Case {
    const char* name;
    std::function<void(Doc&)> arrange;
    bool cut;
    const char* sentence;
  };
  // In the miss case, rows 17..20 and columns 0..2 lie outside the layer's rows 2..16 and columns
  // 2..20. The indexed case selects pixels the layer does have, which leaves the mode as the
  // reason for refusal.
  const Case cases[] = {
      {"no selection", [](Doc&) {}, false, "Layer Via Copy: no selection"},
      {"miss", [](Doc& d) { d.select({17, 0, 20, 2}); }, true,
       "Layer Via Cut: the selection does not touch 'Layer 1'"},
      {"locked cut", [](Doc& d) { d.select({4, 4, 8, 8}); d.layer->locked = true; }, true, "'Layer 1' is locked"},
      {"indexed",
       [](Doc& d) {
         d.select({4, 4, 8, 8});
         d.doc->mode = Mode::Indexed;
       },
       false, "Indexed documents hold a single Background layer; convert the mode first"},
  };
  for (const Case& c : cases) {
    Doc d;
    c.arrange(d);
    std::string error;
    EXPECT_EQ(layer_via_copy(*d.doc, d.history, d.layer->id, 0, 0, c.cut, &error), 0u) << c.name;
    EXPECT_EQ(error, c.sentence) << c.name;
    EXPECT_TRUE(d.history.undo_label().empty()) << c.name;
  }
  // A plain copy writes nothing to its source, so the lock that stops a cut does not stop it.
  Doc locked;
  locked.select({4, 4, 8, 8});
  locked.layer->locked = true;
  EXPECT_NE(layer_via_copy(*locked.doc, locked.history, locked.layer->id, 0, 0, false, nullptr), 0u);
}

TEST(Clear, clears_selected_pixels_as_one_step_and_refuses_misses) {
  Doc d;
  std::string error;
  EXPECT_FALSE(clear_selection(*d.doc, d.history, d.layer->id, &error));
  EXPECT_EQ(error, "Clear: no selection");
  // The layer ends at row 16, so rows 18..20 cannot touch it.
  d.select({18, 0, 20, 2});
  EXPECT_FALSE(clear_selection(*d.doc, d.history, d.layer->id, &error));
  EXPECT_EQ(error, "Clear: the selection does not touch 'Layer 1'");
  d.select({4, 4, 8, 10}, 255);
  const auto before = testing::snapshot(*d.doc);
  ASSERT_TRUE(clear_selection(*d.doc, d.history, d.layer->id, &error));
  EXPECT_EQ(at(*d.layer->alpha, 3, 3), 0);
  EXPECT_EQ(d.history.undo_label(), "Clear");
  ASSERT_TRUE(d.history.undo(*d.doc));
  EXPECT_EQ(testing::snapshot(*d.doc), before);
}

}  // namespace
}  // namespace photodoc

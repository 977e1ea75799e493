/*
 * Checks moving a layer, moving a mask by itself and snapping a drag vector to 45° directions. The
 * move tests build a small document, call a command with a pixel offset, compare bounds, error
 * sentence and history, and then undo to see the old state return. Rectangles are written top,
 * left, bottom, right while offsets are passed x first, so a move by (3, -2) adds -2 to the first
 * number of a rectangle and 3 to the second.
 */
#include "raster-engine/layers/layer_moves.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/document_state.h"
#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc {
namespace {

using testing::add_pixels;

std::string state(const DivuzDocument& doc) { return testing::DocumentState::of(doc); }

// The plane is allocated rows first and takes its size from `bounds`, so the two must keep
// describing the same pixels.
void give_mask(Layer& layer, const IRect& bounds, bool linked) {
  layer.mask.emplace();
  layer.mask->bounds = bounds;
  layer.mask->plane = Plane8::allocate(bounds.height(), bounds.width(), 200);
  layer.mask->linked = linked;
}

TEST(MoveLayerBy, moves_bounds_and_a_linked_mask_and_undo_puts_them_back) {
  testing::SampleTree t;
  Layer& a = *t.doc->layers.find(t.a);
  give_mask(a, {0, 0, 2, 2}, true);
  const std::string before = state(*t.doc);
  ASSERT_TRUE(layer_ops::move_layer_by(*t.doc, t.history, t.a, 3, -2, nullptr));
  EXPECT_EQ(static_cast<PixelLayer&>(a).bounds, (IRect{-2, 3, -1, 4}));
  EXPECT_EQ(a.mask->bounds, (IRect{-2, 3, 0, 5}));
  EXPECT_EQ(t.history.undo_label(), "Move");
  ASSERT_TRUE(t.history.undo(*t.doc));
  EXPECT_EQ(state(*t.doc), before);
  // A zero move succeeds without recording: the undo left the position at 0, and a new step would
  // raise it to 1.
  EXPECT_TRUE(layer_ops::move_layer_by(*t.doc, t.history, t.a, 0, 0, nullptr));
  EXPECT_EQ(t.history.position, 0u);
}

TEST(MoveLayerBy, refuses_what_cannot_move) {
  testing::SampleTree t;
  t.doc->layers.find(t.b)->locked = true;
  struct Case {
    std::uint64_t id;
    const char* sentence;
  };
  const Case cases[] = {{t.bg, "the Background cannot be moved"},
                        {t.g, "only a pixel layer can be moved"},
                        {t.b, "the layer is locked"},
                        {999, "layer not found"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(layer_ops::move_layer_by(*t.doc, t.history, c.id, 1, 1, &error));
    EXPECT_EQ(error, c.sentence);
  }
  EXPECT_TRUE(t.history.steps.empty());
}

TEST(MoveLayerBy, a_smart_object_moves_its_placement_in_points) {
  auto doc = testing::layered_doc(Mode::RGB, 10, 10);
  // At 144 dpi one pixel is 72 / 144 = 0.5 point, so a move by (4, 2) shifts the placement bounds
  // by 4 and 2 pixels but the matrix translation by 2.0 and 1.0 points.
  doc->dpi = 144;
  History history;
  SmartObjectLayer* so = testing::add_smart(*doc, "Placed", {1, 1, 5, 5});
  ASSERT_TRUE(layer_ops::move_layer_by(*doc, history, so->id, 4, 2, nullptr));
  EXPECT_EQ(so->placement_bounds, (IRect{3, 5, 7, 9}));
  EXPECT_DOUBLE_EQ(so->placement_matrix[4], 2.0);
  EXPECT_DOUBLE_EQ(so->placement_matrix[5], 1.0);
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(so->placement_bounds, (IRect{1, 1, 5, 5}));
  EXPECT_DOUBLE_EQ(so->placement_matrix[4], 0.0);
}

TEST(MoveMaskBy, moves_an_unlinked_mask_alone_and_refuses_a_linked_one) {
  testing::SampleTree t;
  Layer& a = *t.doc->layers.find(t.a);
  std::string error;
  EXPECT_FALSE(layer_ops::move_mask_by(*t.doc, t.history, t.a, 1, 1, &error));
  EXPECT_EQ(error, "'A' has no layer mask");
  give_mask(a, {0, 0, 2, 2}, true);
  EXPECT_FALSE(layer_ops::move_mask_by(*t.doc, t.history, t.a, 1, 1, &error));
  EXPECT_EQ(error, "a linked mask moves with its layer \u2014 unlink it first");
  a.mask->linked = false;
  ASSERT_TRUE(layer_ops::move_mask_by(*t.doc, t.history, t.a, 1, 1, nullptr));
  EXPECT_EQ(a.mask->bounds, (IRect{1, 1, 3, 3}));
  EXPECT_EQ(static_cast<PixelLayer&>(a).bounds, (IRect{0, 0, 1, 1}));
  ASSERT_TRUE(t.history.undo(*t.doc));
  EXPECT_EQ(a.mask->bounds, (IRect{0, 0, 2, 2}));
}

TEST(Constrain45, snaps_to_the_nearest_of_horizontal_vertical_and_diagonal) {
  struct Case {
    double dx, dy, want_x, want_y;
    bool constrain;
  };
  // The constrained vector is projected onto the nearest direction: (10, 3) keeps only its x,
  // while (10, -8) becomes (9, -9), since (10 + 8) / 2 = 9 and both signs are kept. Without the
  // constraint it passes through unchanged.
  const Case cases[] = {
      {10, 3, 10, 0, true},   {-3, 10, 0, 10, true}, {10, -8, 9, -9, true},
      {0, 0, 0, 0, true},     {10, 3, 10, 3, false}, {-5, -4, -4.5, -4.5, true},
  };
  for (const Case& c : cases) {
    double x = c.dx, y = c.dy;
    constrain_45(&x, &y, c.constrain);
    EXPECT_DOUBLE_EQ(x, c.want_x) << c.dx << ',' << c.dy;
    EXPECT_DOUBLE_EQ(y, c.want_y) << c.dx << ',' << c.dy;
  }
}

}  // namespace
}  // namespace photodoc

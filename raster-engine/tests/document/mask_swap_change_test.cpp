/*
 * Checks the undo record for a layer's mask, which works by exchange: apply and unapply swap the
 * mask held by the record with the one on the layer. A record is made either by copying the mask
 * before an edit removes it, or by moving in a mask that apply will put on. Round trips are
 * compared as DocumentState strings. The last test covers the helpers that swap, copy and snapshot
 * masks.
 */
#include "raster-engine/history/mask_swap_change.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"

namespace photodoc {
namespace {

using testing::DocumentState;
using testing::RecordScene;

TEST(MaskSwapChange, a_layer_without_mask_gives_no_record) {
  RecordScene s;
  EXPECT_EQ(MaskSwapChange::capture(s.inner, s.layer(s.inner)), nullptr);
}

TEST(MaskSwapChange, undo_of_a_deleted_mask_gives_it_back_and_redo_takes_it_again) {
  RecordScene s;
  Layer& paint = s.layer(s.paint);
  paint.mask->linked = false;
  const std::string with_mask = DocumentState::of(*s.doc);
  // The record must be taken while the mask is still on the layer; after the reset there would be
  // nothing to copy.
  auto record = MaskSwapChange::capture(s.paint, paint);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->payload_bytes(), sizeof(MaskSwapChange) + paint.mask->plane.byte_size());
  paint.mask.reset();
  const std::string without = DocumentState::of(*s.doc);
  record->unapply(*s.doc);
  EXPECT_EQ(DocumentState::of(*s.doc), with_mask);
  // The plane has gone back to the layer, so the record counts its own size alone.
  EXPECT_EQ(record->payload_bytes(), sizeof(MaskSwapChange));
  record->apply(*s.doc);
  EXPECT_EQ(DocumentState::of(*s.doc), without);
}

TEST(MaskSwapChange, a_record_holding_a_new_mask_puts_it_on_and_undo_gives_the_old_one_back) {
  RecordScene s;
  Layer& paint = s.layer(s.paint);
  const std::string with_old = DocumentState::of(*s.doc);
  LayerMask fresh{Plane8::allocate(2, 3, 40), {1, 1, 3, 4}, true, false, 0};
  auto record = MaskSwapChange::holding(s.paint, &fresh);
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(fresh.plane.has_data()) << "the plane moved into the record";
  EXPECT_EQ(record->payload_bytes(), sizeof(MaskSwapChange) + record->mask->plane.byte_size());
  record->apply(*s.doc);
  ASSERT_TRUE(paint.mask.has_value());
  EXPECT_EQ(paint.mask->bounds, (IRect{1, 1, 3, 4}));
  EXPECT_EQ(paint.mask->plane.row(1)[2], 40);
  EXPECT_EQ(paint.mask->default_value, 0);
  record->unapply(*s.doc);
  EXPECT_EQ(DocumentState::of(*s.doc), with_old);

  // Without a mask the record takes the layer's off.
  auto removal = MaskSwapChange::holding(s.paint, nullptr);
  // The record keeps the mask it takes off, which is how unapply can put it back.
  removal->apply(*s.doc);
  EXPECT_FALSE(paint.mask.has_value());
  removal->unapply(*s.doc);
  EXPECT_EQ(DocumentState::of(*s.doc), with_old);
}

TEST(MaskSwapChange, a_failed_copy_gives_no_record) {
  RecordScene s;
  // Made after the scene, whose own planes need a working allocator.
  testing::FailingPlaneAllocator failing;
  EXPECT_EQ(MaskSwapChange::capture(s.paint, s.layer(s.paint)), nullptr);
}

TEST(MaskSwapChange, mask_helpers_move_and_copy_whole_masks) {
  std::optional<LayerMask> a;
  std::optional<LayerMask> b(LayerMask{Plane8::allocate(2, 3, 7), {1, 1, 3, 4}, false, false, 9});
  swap_layer_masks(a, b);
  ASSERT_TRUE(a.has_value());
  EXPECT_FALSE(b.has_value());
  EXPECT_EQ(a->default_value, 9);
  // Swapping an optional with itself must leave it as it was.
  swap_layer_masks(b, b);
  EXPECT_FALSE(b.has_value());

  LayerMask mask;
  ASSERT_TRUE(set_mask_copy(a->plane, {0, 0, 2, 3}, mask));
  EXPECT_EQ(mask.bounds, (IRect{0, 0, 2, 3}));
  ASSERT_TRUE(mask.plane.has_data());
  EXPECT_NE(mask.plane.data, a->plane.data);
  EXPECT_EQ(mask.plane.row(1)[2], 7);
  // An empty source plane counts as success and has to drop the pixels left by the copy above.
  ASSERT_TRUE(set_mask_copy(Plane8(), {}, mask));
  EXPECT_FALSE(mask.plane.has_data());

  const std::optional<LayerMask> snapshot = snapshot_layer_mask(*a);
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(snapshot->bounds, (IRect{1, 1, 3, 4}));
  EXPECT_EQ(snapshot->default_value, 9);
  EXPECT_FALSE(snapshot->enabled);
  EXPECT_FALSE(snapshot->linked);
  EXPECT_NE(snapshot->plane.data, a->plane.data);
  EXPECT_EQ(snapshot->plane.row(1)[2], 7);
  testing::FailingPlaneAllocator failing;
  EXPECT_FALSE(snapshot_layer_mask(*a).has_value());
}

}  // namespace
}  // namespace photodoc

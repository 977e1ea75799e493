/*
 * Checks how the insert, remove and reorder records change a document's layer tree and take the
 * change back. Ownership runs through all of it: an applied insert hands its layer to the tree and
 * an undone one takes it back, while a removal works the other way round through the insert record
 * inside it. The tests apply and unapply records on a fresh RecordScene and look at ids, positions
 * and the bytes a record holds.
 */
#include "raster-engine/history/layer_structure_changes.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/change_records_test_support.h"

namespace photodoc {
namespace {

using testing::RecordScene;

std::unique_ptr<PixelLayer> new_pixel_layer(std::uint64_t id = 0) {
  auto layer = std::make_unique<PixelLayer>();
  layer->id = id;
  layer->allocate_planes({0, 0, 4, 4}, 3, true, 1, 2);
  return layer;
}

TEST(LayerInsertChange, a_layer_without_id_gets_the_next_one_and_keeps_it) {
  RecordScene s;
  const std::uint64_t next = s.doc->layers.last_id + 1;
  // Layer id 0 asks for a fresh id, parent 0 is the root list and index -1 is its end.
  LayerInsertChange record(new_pixel_layer(), 0, -1);
  EXPECT_EQ(record.layer_id, 0u);
  record.apply(*s.doc);
  EXPECT_EQ(record.layer_id, next);
  ASSERT_NE(s.doc->layers.find(next), nullptr);
  EXPECT_EQ(record.layer, nullptr);
  record.unapply(*s.doc);
  // The id is drawn on the first apply only. Drawing again on redo would raise last_id and leave
  // later steps naming a layer that no longer exists.
  record.apply(*s.doc);
  EXPECT_EQ(record.layer_id, next);
  EXPECT_EQ(s.doc->layers.last_id, next);
  EXPECT_EQ(s.doc->layers.index_of(next), 5);  // the top of the five roots
}

TEST(LayerInsertChange, undoing_the_insert_of_the_active_layer_clears_the_active_layer) {
  RecordScene s;
  LayerInsertChange record(new_pixel_layer(), s.group, 0);
  record.apply(*s.doc);
  s.doc->active_layer = record.layer_id;
  record.unapply(*s.doc);
  EXPECT_EQ(s.doc->active_layer, 0u);
  EXPECT_EQ(record.parent_id, s.group);
  EXPECT_EQ(record.index, 0);
}

TEST(LayerInsertChange, redo_leaves_the_tree_alone_when_the_id_is_taken) {
  RecordScene s;
  LayerInsertChange record(new_pixel_layer(), 0, -1);
  record.apply(*s.doc);
  const std::uint64_t id = record.layer_id;
  record.unapply(*s.doc);
  // Another layer takes the id while the record holds its own. Inserting both would put two layers
  // under one id.
  s.doc->layers.insert(new_pixel_layer(id), 0, 0);
  const std::int32_t count = s.doc->layers.count();
  record.apply(*s.doc);
  EXPECT_EQ(s.doc->layers.count(), count);
  EXPECT_EQ(s.doc->layers.index_of(id), 0);
  EXPECT_NE(record.layer, nullptr);
}

// A parent that is gone or no group must not cost the layer: it stays with
// the record, so a later undo and redo still have it.
TEST(LayerInsertChange, a_layer_the_tree_refuses_stays_with_the_record) {
  RecordScene s;
  LayerInsertChange record(new_pixel_layer(), s.paint, 0);
  const std::uint64_t payload = record.payload_bytes();
  record.apply(*s.doc);
  ASSERT_NE(record.layer, nullptr);
  EXPECT_EQ(s.doc->layers.find(record.layer_id), nullptr);
  EXPECT_EQ(record.payload_bytes(), payload);
  record.parent_id = s.group;  // the parent is back
  record.apply(*s.doc);
  EXPECT_EQ(record.layer, nullptr);
  EXPECT_EQ(s.doc->layers.parent_of(record.layer_id)->id, s.group);
}

TEST(LayerRemoveChange, remembers_where_the_layer_was) {
  RecordScene s;
  // The constructor reads the place but leaves the layer in the tree, so insert.layer stays null
  // until apply. For an id the tree lacks, index -1 marks a record that does nothing.
  LayerRemoveChange from_tree(*s.doc, s.inner);
  EXPECT_EQ(from_tree.insert.parent_id, s.group);
  EXPECT_EQ(from_tree.insert.index, 0);
  EXPECT_EQ(from_tree.insert.layer, nullptr);
  LayerRemoveChange missing(*s.doc, 99);
  EXPECT_EQ(missing.insert.index, -1);
  const std::int32_t count = s.doc->layers.count();
  missing.apply(*s.doc);
  missing.unapply(*s.doc);
  EXPECT_EQ(s.doc->layers.count(), count);
}

TEST(LayerReorderChange, a_target_past_the_end_records_the_index_taken) {
  RecordScene s;
  LayerReorderChange record(*s.doc, s.paint, s.group, 99);
  EXPECT_EQ(record.old_parent_id, 0u);
  EXPECT_EQ(record.old_index, 1);
  record.apply(*s.doc);
  // The group holds one child, so 99 is cut to index 1 and written back to the record.
  EXPECT_EQ(record.new_index, 1);
  record.unapply(*s.doc);
  EXPECT_EQ(s.doc->layers.index_of(s.paint), 1);
  EXPECT_EQ(s.doc->layers.parent_of(s.paint), nullptr);
  record.apply(*s.doc);
  EXPECT_EQ(s.doc->layers.parent_of(s.paint)->id, s.group);
}

TEST(LayerPayloadBytes, counts_planes_children_sources_parameters_and_masks) {
  RecordScene s;
  const auto& paint = s.pixels(s.paint);
  const std::uint64_t paint_bytes = sizeof(Layer) + 3 * paint.planes[0].byte_size() + paint.alpha->byte_size() +
                                    paint.mask->plane.byte_size();
  EXPECT_EQ(layer_payload_bytes(paint), paint_bytes);
  const auto& group = s.layer(s.group);
  EXPECT_EQ(layer_payload_bytes(group),
            sizeof(Layer) + group.mask->plane.byte_size() + layer_payload_bytes(s.layer(s.inner)));
  EXPECT_EQ(layer_payload_bytes(s.layer(s.smart)), sizeof(Layer) + 6);
  EXPECT_EQ(layer_payload_bytes(s.layer(s.adjustment)), sizeof(Layer) + 2);

  LayerRemoveChange record(*s.doc, s.paint);
  // Before apply the tree still owns the layer, so the record counts its own size alone.
  // Afterwards the layer's bytes are added.
  EXPECT_EQ(record.payload_bytes(), sizeof(LayerInsertChange));
  record.apply(*s.doc);
  EXPECT_EQ(record.payload_bytes(), sizeof(LayerInsertChange) + paint_bytes);
}

}  // namespace
}  // namespace photodoc

/*
 * Checks the records that change a smart object's source, its placement and an adjustment layer's
 * parameters. Records are built with both sides given, then applied or unapplied directly on a
 * scene's document without a history. Where a whole document must come back unchanged, its state
 * is taken as a string beforehand and compared afterwards.
 */
#include <gtest/gtest.h>

#include "raster-engine/history/adjustment_params_change.h"
#include "raster-engine/history/smart_object_source_change.h"
#include "raster-engine/history/smart_placement_change.h"
#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"

namespace photodoc {
namespace {

using testing::DocumentState;
using testing::RecordScene;

TEST(SmartPlacementChange, an_absent_matrix_is_the_identity) {
  SmartPlacementChange record(5, std::nullopt, {1, 1, 2, 2}, std::nullopt, {1, 1, 2, 2});
  EXPECT_EQ(record.matrix_before, kIdentityPlacement);
  EXPECT_EQ(record.matrix_after, kIdentityPlacement);
  // Two absent matrices both become the identity, and the bounds are equal, so nothing differs.
  EXPECT_TRUE(record.is_noop());
  EXPECT_EQ(record.payload_bytes(), sizeof(SmartPlacementChange));
}

TEST(SmartPlacementChange, only_identical_bits_and_bounds_are_no_change) {
  struct Case {
    const char* name;
    PlacementMatrix after;
    IRect bounds_after;
    bool noop;
  };
  // Negative zero compares equal to zero as a number, so the second case passes only if the
  // matrices are compared by their bits.
  const PlacementMatrix m{2, 0, 0, 2, 0, 5};
  const Case cases[] = {
      {"same", m, {0, 0, 4, 4}, true},
      {"negative zero", {2, -0.0, 0, 2, 0, 5}, {0, 0, 4, 4}, false},
      {"moved", {2, 0, 0, 2, 0, 6}, {0, 0, 4, 4}, false},
      {"bounds", m, {0, 0, 4, 5}, false},
  };
  for (const Case& c : cases) {
    SmartPlacementChange record(5, m, {0, 0, 4, 4}, c.after, c.bounds_after);
    EXPECT_EQ(record.is_noop(), c.noop) << c.name;
  }
}

// A layer converted to another kind since the record was made keeps what it is.
TEST(SmartObjectRecords, do_nothing_to_a_layer_of_another_kind) {
  RecordScene s;
  const SmartObjectSource source = smart_object_source_of(static_cast<SmartObjectLayer&>(s.layer(s.smart)));
  const std::string before = DocumentState::of(*s.doc);
  // Each record names a layer of the wrong kind: a source for the adjustment layer, a placement
  // for the paint layer, parameters for the smart object.
  std::unique_ptr<RasterChange> records[] = {
      std::make_unique<SmartObjectSourceChange>(s.adjustment, source, SmartObjectSource{}),
      std::make_unique<SmartPlacementChange>(s.paint, std::nullopt, IRect{}, PlacementMatrix{}, IRect{1, 1, 2, 2}),
      std::make_unique<AdjustmentParamsChange>(s.smart, AdjustmentParams{}, AdjustmentParams{"x", {1}}),
  };
  for (auto& record : records) {
    record->apply(*s.doc);
    record->unapply(*s.doc);
    record->apply(*s.doc);
    EXPECT_EQ(DocumentState::of(*s.doc), before) << record->kind();
  }
}

TEST(SmartObjectSourceChange, undo_restores_source_names_kind_and_placement_together) {
  RecordScene s;
  auto& layer = static_cast<SmartObjectLayer&>(s.layer(s.smart));
  const SmartObjectSource before = smart_object_source_of(layer);
  const std::string original = DocumentState::of(*s.doc);
  SmartObjectSource after{{1, 2, 3}, "b.tif", "/tmp-free/b.tif", 3, {1, 0, 0, 1, 9, 9}, {9, 9, 12, 12}};
  // The new source is put on the layer directly, so the record below describes a change already
  // made and can be unapplied at once.
  apply_smart_object_source(after, layer);
  EXPECT_EQ(layer.source_path, "/tmp-free/b.tif");
  EXPECT_EQ(layer.name, "Placed") << "nothing else of the layer changes";
  SmartObjectSourceChange record(s.smart, before, after);
  // The new source counts its 3 bytes; its path alone has 15 characters, more than the whole 9
  // added here, so paths are not counted.
  EXPECT_EQ(record.payload_bytes(), sizeof(SmartObjectSourceChange) + 6 + 3);
  record.unapply(*s.doc);
  EXPECT_EQ(DocumentState::of(*s.doc), original);
}

TEST(AdjustmentParamsChange, sets_kind_and_parameters_and_counts_the_blocks) {
  RecordScene s;
  const auto& layer = static_cast<AdjustmentLayer&>(s.layer(s.adjustment));
  AdjustmentParamsChange record(s.adjustment, {"levels", {'{', '}'}}, {"curves", {1, 2, 3}});
  // Both parameter blocks count, 2 bytes before and 3 after; the kind names "levels" and "curves"
  // add nothing.
  EXPECT_EQ(record.payload_bytes(), sizeof(AdjustmentParamsChange) + 2 + 3);
  record.apply(*s.doc);
  EXPECT_EQ(layer.adjustment_kind, "curves");
  EXPECT_EQ(layer.params, (std::vector<std::uint8_t>{1, 2, 3}));
  record.unapply(*s.doc);
  EXPECT_EQ(layer.adjustment_kind, "levels");
}

}  // namespace
}  // namespace photodoc

/*
 * Tests the history record that lets a change of a pixel layer's bounds be undone. A record is
 * captured before the edit, when it copies the planes, and finished after it, when it may drop
 * those copies if the size stayed the same. Only then can unapply put the layer back. Copies still
 * held can move to a sink and return from a source, and payload_bytes shows at each point whether
 * they are in memory.
 */
#include "raster-engine/history/layer_bounds_change.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"

namespace photodoc {
namespace {

using testing::DocumentState;
using testing::FailingPlaneAllocator;
using testing::MemorySink;
using testing::MemorySource;
using testing::RecordScene;

// Both rectangles are 20 x 16, so the pixels are unchanged and finish may let the copies go.
TEST(LayerBoundsChange, an_offset_only_edit_keeps_the_bounds_alone) {
  RecordScene s;
  PixelLayer& paint = s.pixels(s.paint);
  auto record = LayerBoundsChange::capture(paint);
  ASSERT_TRUE(record->holds_planes);
  const std::uint8_t* data = paint.planes[0].data;
  paint.bounds = {0, 0, 20, 16};
  ASSERT_TRUE(record->finish(paint, true));
  EXPECT_FALSE(record->holds_planes);
  EXPECT_EQ(record->payload_bytes(), sizeof(LayerBoundsChange));
  EXPECT_FALSE(record->pure_translation()) << "a captured record is never a pure translation";
  record->unapply(*s.doc);
  EXPECT_EQ(paint.bounds, (IRect{5, 4, 25, 20}));
  // The same buffer address shows that undo moved the bounds only and did not replace the plane.
  EXPECT_EQ(paint.planes[0].data, data);

  MemorySink sink;
  // Without copies there is nothing to write, so spill reports false and leaves the sink empty.
  EXPECT_FALSE(record->spill(sink));
  EXPECT_TRUE(sink.bytes.empty());
}

TEST(LayerBoundsChange, a_resize_keeps_its_copies_unless_dropping_is_refused) {
  RecordScene s;
  PixelLayer& paint = s.pixels(s.paint);
  auto same_size = LayerBoundsChange::capture(paint);
  // The second argument permits dropping the copies. With false they stay even though the size is
  // the same.
  ASSERT_TRUE(same_size->finish(paint, false));
  EXPECT_TRUE(same_size->holds_planes);

  auto resized = LayerBoundsChange::capture(paint);
  ASSERT_TRUE(paint.ensure_covers({0, 0, 30, 30}, s.doc->mode));
  ASSERT_TRUE(resized->finish(paint, true));
  EXPECT_TRUE(resized->holds_planes);
  // Three colour planes of 20 x 16 come to 960 bytes, so the payload must exceed the bare record
  // by more than that.
  EXPECT_GT(resized->payload_bytes(), sizeof(LayerBoundsChange) + 3 * 20 * 16);
}

TEST(LayerBoundsChange, a_failed_plane_copy_makes_the_capture_unusable) {
  RecordScene s;
  PixelLayer& paint = s.pixels(s.paint);
  std::unique_ptr<LayerBoundsChange> record;
  {
    // The inner block ends the failing allocator's life before ensure_covers needs memory again.
    FailingPlaneAllocator failing;
    record = LayerBoundsChange::capture(paint);
  }
  EXPECT_TRUE(record->incomplete);
  EXPECT_FALSE(record->holds_planes);
  ASSERT_TRUE(paint.ensure_covers({0, 0, 30, 30}, s.doc->mode));
  // capture still returns a record when memory runs out, so finish is where callers learn that it
  // cannot be used. A valid edit in between does not change that.
  EXPECT_FALSE(record->finish(paint, true));
}

TEST(LayerBoundsChange, copies_sixteen_bit_twins_only_when_they_match_their_proxies) {
  RecordScene s(16);
  PixelLayer& paint = s.pixels(s.paint);
  auto record = LayerBoundsChange::capture(paint);
  EXPECT_EQ(record->copies.deep_planes.size(), 3u);
  EXPECT_TRUE(record->copies.deep_alpha.has_value());
  // Three colour twins and one alpha twin, two bytes a sample: 4 * 2 * 20 * 16 = 2560.
  EXPECT_EQ(record->copies.twin_bytes(), 4u * 2 * 20 * 16);

  // Two twins for three 8-bit planes no longer match, so the next capture leaves out every twin,
  // the intact alpha one included, and keeps the 8-bit copies.
  paint.deep_planes.pop_back();
  auto stale = LayerBoundsChange::capture(paint);
  EXPECT_TRUE(stale->holds_planes);
  EXPECT_TRUE(stale->copies.deep_planes.empty());
  EXPECT_FALSE(stale->copies.deep_alpha.has_value());
}

// Nothing is spilled yet: each test does that itself. The members must stay in this order, because
// the record is captured from the scene and the payload is read from the record.
struct SpilledRecord {
  RecordScene scene{16};
  std::unique_ptr<LayerBoundsChange> record = LayerBoundsChange::capture(scene.pixels(scene.paint));
  std::uint64_t payload = record->payload_bytes();
  MemorySink sink;
};

TEST(LayerBoundsChange, spills_its_copies_and_reads_them_back) {
  SpilledRecord r;
  const std::string before = DocumentState::of(*r.scene.doc);
  ASSERT_TRUE(r.record->spill(r.sink));
  EXPECT_EQ(r.record->payload_bytes(), sizeof(LayerBoundsChange));
  EXPECT_EQ(r.record->copies.planes.size(), 3u) << "counts and presence stay";
  EXPECT_TRUE(r.record->copies.alpha.has_value());
  r.record->apply(*r.scene.doc);
  EXPECT_EQ(DocumentState::of(*r.scene.doc), before) << "a spilled record changes nothing";

  MemorySource source(r.sink.bytes);
  // The counts left in the record tell unspill what to expect. Once the copies are back, the
  // record can be finished and unapplied as if it had never left memory.
  ASSERT_TRUE(r.record->unspill(source));
  EXPECT_EQ(r.record->payload_bytes(), r.payload);
  PixelLayer& paint = r.scene.pixels(r.scene.paint);
  ASSERT_TRUE(paint.ensure_covers({0, 0, 30, 30}, r.scene.doc->mode));
  ASSERT_TRUE(r.record->finish(paint, true));
  r.record->unapply(*r.scene.doc);
  EXPECT_EQ(DocumentState::of(*r.scene.doc), before);
}

TEST(LayerBoundsChange, a_spill_that_does_not_match_stays_spilled) {
  SpilledRecord r;
  ASSERT_TRUE(r.record->spill(r.sink));
  std::vector<std::uint8_t> other_count = r.sink.bytes;
  other_count[8] = 2;  // two colour copies in the shape block
  MemorySource wrong_shape(other_count);
  EXPECT_FALSE(r.record->unspill(wrong_shape));
  // The shape block at the start is intact here, so the failure comes from running out of data.
  std::vector<std::uint8_t> cut = r.sink.bytes;
  cut.resize(cut.size() - 3);
  MemorySource short_file(cut);
  EXPECT_FALSE(r.record->unspill(short_file));
  EXPECT_TRUE(r.record->is_spilled());
  // A failed read must leave no half-loaded copies behind, or the record would count bytes it
  // cannot use.
  EXPECT_EQ(r.record->payload_bytes(), sizeof(LayerBoundsChange));
}

TEST(LayerBoundsChange, a_failing_sink_leaves_the_record_in_memory) {
  SpilledRecord r;
  r.sink.fail_after = 3;
  EXPECT_FALSE(r.record->spill(r.sink));
  EXPECT_FALSE(r.record->is_spilled());
  // The copies may be released only after the whole write succeeds, so a sink that fails partway
  // costs nothing.
  EXPECT_EQ(r.record->payload_bytes(), r.payload);
}

}  // namespace
}  // namespace photodoc

/*
 * Tests the undo record for edits that change the size or layout of a whole document. A capture is
 * taken before the edit; unapply and apply then exchange its contents with the document, so the
 * record holds whichever state the document does not. The plane data can be spilled to a sink and
 * must be read back before the next exchange. Layers at 16 bits get a cheaper form in which the
 * 8-bit proxies are rebuilt from the twins.
 */
#include "raster-engine/history/document_geometry_change.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"

namespace photodoc {
namespace {

using testing::DocumentState;
using testing::MemorySink;
using testing::MemorySource;
using testing::RecordScene;

// Returns null if the record has no entry for the layer. The pointer refers into r.layers and ends
// with that vector.
const LayerGeometrySnapshot* snapshot_of(const DocumentGeometryChange& r, std::uint64_t id) {
  for (const LayerGeometrySnapshot& s : r.layers)
    if (s.layer_id == id) return &s;
  return nullptr;
}

TEST(DocumentGeometryChange, snapshots_pixel_layers_and_masks_only) {
  RecordScene s(16);
  auto record = DocumentGeometryChange::capture_before(*s.doc);
  EXPECT_TRUE(record->complete);
  ASSERT_EQ(record->layers.size(), 4u) << "Background, Paint, Inner and the Group's mask";
  const LayerGeometrySnapshot* group = snapshot_of(*record, s.group);
  ASSERT_NE(group, nullptr);
  // The group is present for its mask alone, so its layer part is empty.
  EXPECT_TRUE(group->bounds.empty());
  EXPECT_TRUE(group->copies.planes.empty());
  EXPECT_TRUE(group->has_mask);
  EXPECT_EQ(group->mask_bounds, (IRect{0, 0, 10, 12}));
  // A layer with neither pixels of its own kind nor a mask here has no entry.
  EXPECT_EQ(snapshot_of(*record, s.smart), nullptr);
  const LayerGeometrySnapshot* paint = snapshot_of(*record, s.paint);
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(paint->copies.deep_planes.size(), 3u);
  EXPECT_EQ(record->channels.size(), 2u);
  EXPECT_TRUE(record->selection_mask.has_value());
}

TEST(DocumentGeometryChange, exchanges_channels_up_to_the_smaller_count) {
  RecordScene s;
  auto record = DocumentGeometryChange::capture_before(*s.doc);
  s.doc->alpha_channels[0].plane.fill(1);
  // One channel fewer than the record holds: only the first is exchanged, and undo does not bring
  // the removed one back.
  s.doc->alpha_channels.pop_back();
  record->unapply(*s.doc);
  ASSERT_EQ(s.doc->alpha_channels.size(), 1u);
  EXPECT_EQ(s.doc->alpha_channels[0].plane.row(0)[0], 33);
  record->apply(*s.doc);
  // The edited value 1 returns on redo, because unapply put it into the record in place of 33.
  EXPECT_EQ(s.doc->alpha_channels[0].plane.row(0)[0], 1);
}

// The History asks for dirty entries before and after an undo.
TEST(DocumentGeometryChange, a_size_change_redraws_both_extents) {
  RecordScene s;
  auto record = DocumentGeometryChange::capture_before(*s.doc);
  s.doc->height = 50;
  s.doc->width = 10;
  DirtyList dirty;
  // Gives the extent held by the record, 40 x 30, although the document is already 50 x 10. After
  // unapply the record holds 50 x 10, so the second call adds the other extent.
  record->dirty_rects(dirty);
  record->unapply(*s.doc);
  record->dirty_rects(dirty);
  EXPECT_EQ(s.doc->height, 40);
  EXPECT_EQ(s.doc->width, 30);
  EXPECT_EQ(dirty, (DirtyList{{0, IRect{0, 0, 40, 30}}, {0, IRect{0, 0, 50, 10}}}));
  EXPECT_EQ(record->previous_extent, (IRect{0, 0, 50, 10}));
}

TEST(DocumentGeometryChange, a_failed_copy_leaves_the_capture_incomplete) {
  RecordScene s;
  std::unique_ptr<DocumentGeometryChange> record;
  {
    // Allocation fails only within this block. A record still comes back, so callers have to look
    // at complete and not just at the pointer.
    testing::FailingPlaneAllocator failing;
    record = DocumentGeometryChange::capture_before(*s.doc);
  }
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->complete);
}

TEST(DocumentGeometryChange, spills_plane_bytes_only_and_reads_them_back) {
  RecordScene s(16);
  auto record = DocumentGeometryChange::capture_before(*s.doc);
  const std::uint64_t payload = record->payload_bytes();
  const std::string before = DocumentState::of(*s.doc);
  MemorySink sink;
  ASSERT_TRUE(record->spill(sink));
  EXPECT_EQ(record->payload_bytes(), sizeof(DocumentGeometryChange));
  // Already spilled, so there is nothing left to write.
  EXPECT_FALSE(record->spill(sink));
  EXPECT_EQ(record->layers.size(), 4u) << "structure stays in memory";

  // Alters a copy, as the intact bytes are needed for the successful read below.
  std::vector<std::uint8_t> wrong = sink.bytes;
  wrong[8 + 8] = 0;  // no selection mask in the first block
  MemorySource mismatched(wrong);
  EXPECT_FALSE(record->unspill(mismatched));
  // A failed read leaves the record spilled, so it can be tried again with the right data.
  EXPECT_TRUE(record->is_spilled());

  MemorySource source(sink.bytes);
  ASSERT_TRUE(record->unspill(source));
  EXPECT_EQ(record->payload_bytes(), payload);
  // Undo must also restore the plane count and the mode, not just the samples.
  s.pixels(s.paint).planes.resize(1);
  s.doc->mode = Mode::Grayscale;
  record->unapply(*s.doc);
  EXPECT_EQ(DocumentState::of(*s.doc), before);
}

TEST(DocumentGeometryChange, a_16_bit_layer_is_held_by_its_twins_alone_and_gets_its_proxies_back) {
  // Twins with low bytes of their own, the proxies their high bytes.
  RecordScene s(16);
  PixelLayer& paint = s.pixels(s.paint);
  // Row 1, column 2 gets 2079, that is 8 * 256 + 31. Widening the proxy 8 by 257 would give 2056,
  // so the twins cannot be rebuilt from the proxies.
  for (Plane16& twin : paint.deep_planes)
    for (std::int32_t r = 0; r < twin.rows; ++r)
      for (std::int32_t c = 0; c < twin.cols; ++c) twin.row(r)[c] = static_cast<std::uint16_t>(r * 2000 + c * 37 + 5);
  // The rect counts from the layer's own corner, not from the canvas.
  paint.proxy_from_deep({0, 0, paint.bounds.height(), paint.bounds.width()});
  const std::string before = DocumentState::of(*s.doc);

  auto record = DocumentGeometryChange::capture_before(*s.doc);
  ASSERT_TRUE(record->complete);
  const LayerGeometrySnapshot* held = snapshot_of(*record, s.paint);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->copies.proxies_derived);
  EXPECT_EQ(held->copies.proxy_bytes(), 0u);
  ASSERT_EQ(held->copies.planes.size(), 3u) << "the count stays";
  EXPECT_GT(held->copies.twin_bytes(), 0u);

  // The edit replaces the layer; undo brings back proxies and twins exactly,
  // also after a spill, and redo the edit, the record again twins alone.
  for (Plane16& twin : paint.deep_planes) twin.fill(40000);
  // Keeps the proxies in step with the twins: 40000 has the high byte 156. Otherwise redo could
  // not derive them.
  paint.proxy_from_deep({0, 0, paint.bounds.height(), paint.bounds.width()});
  const std::string after = DocumentState::of(*s.doc);
  MemorySink sink;
  ASSERT_TRUE(record->spill(sink));
  MemorySource source(sink.bytes);
  ASSERT_TRUE(record->unspill(source));
  record->unapply(*s.doc);
  EXPECT_EQ(DocumentState::of(*s.doc), before);
  EXPECT_TRUE(snapshot_of(*record, s.paint)->copies.proxies_derived);
  record->apply(*s.doc);
  EXPECT_EQ(DocumentState::of(*s.doc), after);
  record->unapply(*s.doc);
  EXPECT_EQ(DocumentState::of(*s.doc), before);

  // A proxy byte that is not its twin's high byte keeps every 8-bit copy.
  paint.planes[1].row(2)[3] ^= 1;
  auto kept = DocumentGeometryChange::capture_before(*s.doc);
  const LayerGeometrySnapshot* whole = snapshot_of(*kept, s.paint);
  ASSERT_NE(whole, nullptr);
  EXPECT_FALSE(whole->copies.proxies_derived);
  EXPECT_TRUE(whole->copies.planes[0].has_data());
  // The odd byte itself is in the copy, where deriving it from the twin would have lost it.
  EXPECT_EQ(whole->copies.planes[1].row(2)[3], paint.planes[1].row(2)[3]);
}

// A document with no layers, channels or selection has no samples to save; refusing leaves the
// sink unwritten.
TEST(DocumentGeometryChange, a_record_without_plane_bytes_refuses_to_spill) {
  auto doc = std::make_unique<DivuzDocument>();
  doc->height = 4;
  doc->width = 4;
  auto record = DocumentGeometryChange::capture_before(*doc);
  EXPECT_EQ(record->payload_bytes(), sizeof(DocumentGeometryChange));
  MemorySink sink;
  EXPECT_FALSE(record->spill(sink));
  EXPECT_TRUE(sink.bytes.empty());
}

}  // namespace
}  // namespace photodoc

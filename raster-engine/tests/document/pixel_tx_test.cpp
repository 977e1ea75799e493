/*
 * Runs pixel edits through PixelTx and checks what History can then undo, redo, roll back or spill
 * to disk. The usual path is to open a transaction, touch a rect so that its tiles are captured,
 * write the planes, then commit or roll back. Touching has to come before writing, because the
 * captured bytes are the state that undo returns to. Snapshots of the document serve as the
 * yardstick for both directions. In 16-bit documents the tests also follow the deep planes, whose
 * samples a commit derives from the 8-bit planes as byte * 257.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/tests/history_test_support.h"
#include "testing/file_size_limit.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

using testing::FakeChange;

// The document has 300 rows and 520 columns, so with 256-pixel tiles a plane is two tile rows by
// three tile columns, the last ones partial (44 rows, 8 columns).
struct TxFixture : ::testing::Test {
  std::unique_ptr<DivuzDocument> doc = DivuzDocument::create(Mode::RGB, 300, 520, true);
  History history;
  std::vector<HistoryEvent> events;
  std::vector<DirtyList> dirties;
  std::uint64_t layer_id = 1;

  // Both vectors grow by one on each notification, so events[i] and dirties[i] belong together.
  // Tests that make their own History are not recorded here.
  void SetUp() override {
    history.observer = [this](HistoryEvent e, const DirtyList& d) {
      events.push_back(e);
      dirties.push_back(d);
    };
  }
  // Looks the layer up on each call, so it stays right after a test replaces doc. The cast is
  // unchecked: layer_id must name a pixel layer.
  PixelLayer& layer() { return *static_cast<PixelLayer*>(doc->layers.find(layer_id)); }

  // One command: paint `rect` of every colour plane with `value` through a transaction.
  void paint(const IRect& rect, std::uint8_t value, const std::string& label = "Paint") {
    PixelTx tx(history, *doc, label);
    ASSERT_TRUE(tx.is_open());
    tx.touch_layer(layer_id, rect);
    for (Plane8& plane : layer().planes) plane.fill_rect(rect, value);
    tx.commit();
  }
};

// Leaving the inner scope without a commit makes the destructor end the step. The observer still
// hears one Rollback, with an empty dirty list because no tile was touched.
TEST_F(TxFixture, an_untouched_transaction_rolls_back_quietly) {
  { PixelTx tx(history, *doc, "nothing"); }
  EXPECT_EQ(history.open, nullptr);
  EXPECT_TRUE(history.steps.empty());
  ASSERT_EQ(events, std::vector<HistoryEvent>{HistoryEvent::Rollback});
  EXPECT_TRUE(dirties[0].empty());
  EXPECT_TRUE(history.summary.changes_pixels);
}

TEST_F(TxFixture, overlapping_touches_share_one_record_and_undo_to_the_first_state) {
  const std::vector<std::uint8_t> start = testing::snapshot(*doc);
  PixelTx tx(history, *doc, "Two strokes");
  // The return value counts newly captured tiles: this rect lies wholly in tile (0, 0).
  EXPECT_EQ(tx.touch_plane_rect(layer_id, make_edit_target(kColourPlaneTarget, 0), {0, 0, 10, 10}), 1u);
  layer().planes[0].fill_rect({0, 0, 10, 10}, 50);
  // Columns 5 to 300 reach tiles 0 and 1, but tile 0 is already held, so only one is new. Tile 0
  // now contains the 50s; capturing it again would make undo stop at the first stroke. The extra
  // 0x100 bit in the target must not open a second record.
  EXPECT_EQ(tx.touch_plane_rect(layer_id, make_edit_target(kColourPlaneTarget, 0) | 0x100, {5, 5, 20, 300}), 1u);
  layer().planes[0].fill_rect({5, 5, 20, 300}, 60);
  EXPECT_EQ(tx.captured_tile_count(), 2u);
  EXPECT_EQ(tx.captured_bytes(), 256u * 256 * 2);
  tx.commit();
  ASSERT_EQ(history.steps.size(), 1u);
  EXPECT_EQ(history.steps[0]->records.size(), 1u);
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(testing::snapshot(*doc), start);
}

TEST_F(TxFixture, touch_layer_needs_a_pixel_layer) {
  const auto group = doc->layers.insert(std::make_unique<GroupLayer>(), 0, -1);
  PixelTx tx(history, *doc, "x");
  EXPECT_EQ(tx.touch_layer(999, {0, 0, 5, 5}), 0u);
  EXPECT_EQ(tx.touch_layer(group, {0, 0, 5, 5}), 0u);
  EXPECT_EQ(tx.captured_tile_count(), 0u);
  EXPECT_EQ(tx.touch_layer(layer_id, {0, 0, 5, 5}), 4u);  // three colour planes and alpha
  tx.rollback();
}

TEST_F(TxFixture, records_and_tiles_undo_in_reverse_order) {
  PixelTx tx(history, *doc, "Paint and set");
  tx.touch_layer(layer_id, {0, 0, 300, 520});
  layer().planes[1].fill(9);
  // FakeChange takes the old and the new dpi: apply sets 300 at once, and undo puts back the 72
  // read here.
  auto record = std::make_unique<FakeChange>(doc->dpi, 300);
  tx.apply(std::move(record));
  tx.mark_dirty(7, {1, 1, 2, 2});
  tx.commit();
  EXPECT_TRUE(tx.committed());
  EXPECT_EQ(doc->dpi, 300);
  const auto& records = history.steps[0]->records;
  // Four tile records, one for each plane that touch_layer captured, plus the fake one. Planes
  // that were touched but not painted keep their record too.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_STREQ(records.front()->kind(), "TileSwap");
  EXPECT_STREQ(records.back()->kind(), "Fake");
  EXPECT_EQ(events.back(), HistoryEvent::Commit);
  EXPECT_EQ(dirties.back().back(), (std::pair<std::uint64_t, IRect>{7, {1, 1, 2, 2}}));

  tx.add(std::make_unique<FakeChange>(0, 0));  // after commit: dropped
  EXPECT_EQ(records.size(), 5u);
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(doc->dpi, 72);
  EXPECT_EQ(layer().planes[1].row(0)[0], 0);
}

TEST_F(TxFixture, rollback_restores_the_document) {
  const std::vector<std::uint8_t> start = testing::snapshot(*doc);
  PixelTx tx(history, *doc, "Undone");
  tx.touch_layer(layer_id, {100, 100, 200, 400});
  for (Plane8& plane : layer().planes) plane.fill_rect({100, 100, 200, 400}, 200);
  tx.apply(std::make_unique<FakeChange>(doc->dpi, 5));
  tx.rollback();
  EXPECT_TRUE(tx.rolled_back());
  EXPECT_EQ(testing::snapshot(*doc), start);
  EXPECT_EQ(doc->dpi, 72);
  EXPECT_EQ(history.open, nullptr);
  EXPECT_EQ(events.back(), HistoryEvent::Rollback);
  // Unlike the untouched transaction, this one put pixels back, so the observer must be told which
  // areas to redraw.
  EXPECT_FALSE(dirties.back().empty());
  // A commit after the rollback has to be a no-op, or the undone edit would turn up as a step.
  tx.commit();
  EXPECT_TRUE(history.steps.empty());
}

TEST_F(TxFixture, sixteen_bit_commit_writes_twins_of_changed_bytes) {
  ASSERT_TRUE(convert_depth(*doc, 16));
  // With deep_written false, commit rebuilds the samples from the bytes, so 1234 gives way to 128
  // * 257 = 32896. With true, the deep plane is taken as already written: 1234 stays, and the
  // sample at (3, 3) stays 0 although its byte is 128.
  for (bool deep_written : {false, true}) {
    PixelTx tx(history, *doc, "Paint");
    tx.touch_layer(layer_id, {0, 0, 4, 4});
    layer().planes[0].fill_rect({0, 0, 4, 4}, 128);
    layer().deep_planes[0].row(0)[0] = 1234;
    tx.deep_written = deep_written;
    tx.commit();
    EXPECT_EQ(layer().deep_planes[0].row(0)[0], deep_written ? 1234 : 32896);
    EXPECT_EQ(layer().deep_planes[0].row(3)[3], deep_written ? 0 : 32896);
    layer().planes[0].fill(0);  // start the next round from clean bytes
    layer().deep_planes[0].fill(0);
  }
}

// An 8-bit edit of a few pixels changes only those pixels' 16-bit samples:
// the rest of the tile keeps its low bytes, and so does a pixel rewritten
// with the byte it already had; also where a large capture rewrites its
// twins on the worker pool.
TEST_F(TxFixture, sixteen_bit_commit_leaves_untouched_samples_exact) {
  struct Case {
    std::int32_t rows, cols;
    IRect touched;
  };
  for (const Case& c : {Case{300, 520, {10, 10, 30, 30}}, Case{1200, 1100, {0, 0, 1200, 1100}}}) {
    SCOPED_TRACE(c.rows);
    // A local History keeps these steps apart from the fixture's, whose steps belong to another
    // document.
    History h;
    doc = DivuzDocument::create(Mode::RGB, c.rows, c.cols, true);
    ASSERT_TRUE(convert_depth(*doc, 16));
    // Noise in the low bytes makes a needless rebuild visible: a sample such as 0x1234 would come
    // back as 0x1212 and be counted as changed.
    testing::fill_with_noise(layer(), 11);
    const Plane16 before = layer().deep_planes[1].clone();
    const std::uint8_t same = layer().planes[1].row(20)[22];
    const bool far_edit = c.touched.bottom > 1000;

    PixelTx tx(h, *doc, "Three pixels");
    tx.touch_layer(layer_id, c.touched);
    // XOR guarantees a different byte whatever the noise put there, while the write at (20, 22)
    // stores the old value again.
    layer().planes[1].row(10)[10] ^= 0x80;
    layer().planes[1].row(29)[29] ^= 0x01;
    layer().planes[1].row(20)[22] = same;
    if (far_edit) layer().planes[1].row(1150)[1050] ^= 0x40;
    tx.commit();

    const Plane16& after = layer().deep_planes[1];
    int changed = 0;
    for (int r = 0; r < after.rows; ++r)
      for (int col = 0; col < after.cols; ++col)
        if (after.row(r)[col] != before.row(r)[col]) ++changed;
    // The rewritten pixel at (20, 22) is not in the count: two edits near the top left, plus the
    // one at (1150, 1050) in the large case.
    EXPECT_EQ(changed, far_edit ? 3 : 2);
    EXPECT_EQ(after.row(10)[10], layer().planes[1].row(10)[10] * 257);
    EXPECT_EQ(after.row(20)[22], before.row(20)[22]);
    if (far_edit) EXPECT_EQ(after.row(1150)[1050], layer().planes[1].row(1150)[1050] * 257);
    std::string why;
    EXPECT_TRUE(doc->validate(&why)) << why;
  }
}

// The record leaves dpi as it was and no tile is touched, so the label "DocumentGeometry" alone
// has to make commit rebuild the twins. An 8-bit document must come through the same commit
// without gaining deep planes.
TEST_F(TxFixture, a_geometry_record_rebuilds_every_twin_in_16_bit_documents) {
  for (int depth : {16, 8}) {
    ASSERT_TRUE(convert_depth(*doc, depth));
    if (depth == 16) testing::fill_with_noise(layer(), 5);
    PixelTx tx(history, *doc, "Geometry");
    auto record = std::make_unique<FakeChange>(doc->dpi, doc->dpi);
    record->label = "DocumentGeometry";
    tx.add(std::move(record));
    // Read before the commit, which overwrites it. In the 8-bit round deep_planes is empty and
    // must not be indexed.
    const std::uint16_t low = depth == 16 ? layer().deep_planes[2].row(5)[5] : 0;
    tx.commit();
    if (depth == 16) {
      EXPECT_EQ(layer().deep_planes[2].row(5)[5], (low >> 8) * 257);
    } else {
      EXPECT_TRUE(layer().deep_planes.empty());
    }
  }
}

// A second transaction while one is open is a programming error: debug
// builds stop, release builds refuse it and leave the open step alone.
TEST_F(TxFixture, a_nested_transaction_is_refused) {
  // The threadsafe style runs the death test in a freshly started process instead of a bare fork,
  // which matters once worker threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PixelTx outer(history, *doc, "outer");
  outer.touch_layer(layer_id, {0, 0, 5, 5});
  // In debug builds the block runs in a child process that has to die. In release builds it runs
  // right here, so the commit and rollback on the refused inner transaction act on the real
  // history and must leave the outer step open.
  EXPECT_DEBUG_DEATH(
      {
        std::string err;
        PixelTx inner(history, *doc, "inner", &err);
        if (!inner.is_open() && err == "a History step is already open") {
          inner.commit();
          inner.rollback();
        }
      },
      "nested begin");
  EXPECT_TRUE(outer.is_open());
  EXPECT_EQ(history.open->label, "outer");
  outer.commit();
  EXPECT_EQ(history.steps.size(), 1u);
}

// Steps spill to disk while away from the position and come back byte for
// byte, twins included, through undo, redo and undo again.
TEST_F(TxFixture, undo_after_redo_after_a_spill_round_trip_restores_planes) {
  for (int depth : {8, 16}) {
    SCOPED_TRACE(depth);
    // Declared before the History, so it is destroyed after it: the spill directory outlives the
    // steps stored there.
    korvi::testing::TempDir dir;
    History h;
    doc = DivuzDocument::create(Mode::RGB, 300, 520, true);
    ASSERT_TRUE(convert_depth(*doc, depth));
    testing::fill_with_noise(layer(), 7);
    // These settings push steps out to disk while the strokes are still being committed; the count
    // checked after the loop confirms that it happened.
    h.set_spill_directory(dir.path().string());
    h.set_spill_limit(0);
    h.set_resident_budget(1);
    std::vector<std::string> warnings;
    h.warning_sink = [&](const std::string& w) { warnings.push_back(w); };

    // states[i] is the document after i strokes, so an undo or redo that arrives at position i
    // compares with states[i].
    std::vector<std::vector<std::uint8_t>> states{testing::snapshot(*doc)};
    for (int i = 0; i < 6; ++i) {
      PixelTx tx(h, *doc, "Stroke");
      const IRect rect{i * 40, i * 70, i * 40 + 60, i * 70 + 90};
      tx.touch_layer(layer_id, rect);
      for (Plane8& plane : layer().planes) plane.fill_rect(rect, static_cast<std::uint8_t>(30 * i + 1));
      layer().alpha->fill_rect(rect, 255);
      tx.commit();
      states.push_back(testing::snapshot(*doc));
    }
    EXPECT_GT(h.spilled_step_count(), 0u);
    // The second round undoes steps that have already been redone, so tiles swapped in both
    // directions and spilled again must still match.
    for (int round = 0; round < 2; ++round) {
      for (int i = 5; i >= 0; --i) {
        ASSERT_TRUE(h.undo(*doc));
        ASSERT_EQ(testing::snapshot(*doc), states[static_cast<std::size_t>(i)]) << "undo to " << i;
      }
      EXPECT_GT(h.spilled_step_count(), 0u);  // far redo steps went out
      for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(h.redo(*doc));
        ASSERT_EQ(testing::snapshot(*doc), states[static_cast<std::size_t>(i)]) << "redo to " << i;
      }
    }
    EXPECT_TRUE(warnings.empty());
    std::string why;
    EXPECT_TRUE(doc->validate(&why)) << why;
  }
}

// Jumps cross spilled steps three at a time (one read ahead, one crossed,
// one written back), the reads landing in blocks the written steps let go
// of: every state comes back byte for byte, twins included, also when the
// disk fills on the way and crossed steps must stay in memory.
TEST_F(TxFixture, jumps_across_spilled_steps_give_back_every_byte) {
  for (const bool full_disk : {false, true}) {
    for (int depth : {8, 16}) {
      SCOPED_TRACE(std::to_string(depth) + (full_disk ? " bits, full disk" : " bits"));
      korvi::testing::TempDir dir;
      History h;
      // Edge tiles of odd sizes: 301 x 517.
      doc = DivuzDocument::create(Mode::RGB, 301, 517, true);
      ASSERT_TRUE(convert_depth(*doc, depth));
      testing::fill_with_noise(layer(), 11);
      h.set_spill_directory(dir.path().string());
      h.set_spill_limit(0);
      h.set_resident_budget(1);
      std::vector<std::string> warnings;
      h.warning_sink = [&](const std::string& w) { warnings.push_back(w); };

      constexpr int kSteps = 9;
      std::vector<std::vector<std::uint8_t>> states{testing::snapshot(*doc)};
      for (int i = 0; i < kSteps; ++i) {
        PixelTx tx(h, *doc, "Stroke");
        // Every other step the whole layer, the rest a part of it.
        const IRect rect = i % 2 == 0 ? IRect{0, 0, 301, 517} : IRect{i * 20, i * 37, i * 20 + 150, i * 37 + 260};
        // For i = 7 the rect is {140, 259, 290, 519}, two columns past the plane's 517, so capture
        // and fill both have to clip.
        tx.touch_layer(layer_id, rect);
        for (Plane8& plane : layer().planes) plane.fill_rect(rect, static_cast<std::uint8_t>(25 * i + 3));
        layer().alpha->fill_rect(rect, static_cast<std::uint8_t>(200 + i));
        tx.commit();
        states.push_back(testing::snapshot(*doc));
      }
      ASSERT_GT(h.spilled_step_count(), 4u);
      {
        // Held in an optional inside this block, so the file size limit applies to the jumps only
        // and is gone before the final undo pass.
        std::optional<korvi::testing::FileSizeLimit> limit;
        if (full_disk) limit.emplace(4096);
        // The position starts at 9, so the jumps run the full length both ways, stop midway at 4
        // and 7, and turn round there.
        for (const std::uint64_t target : {0, kSteps, 4, 0, 7, kSteps}) {
          ASSERT_TRUE(h.jump_to(*doc, target)) << "to " << target;
          ASSERT_EQ(testing::snapshot(*doc), states[target]) << "jump to " << target;
        }
      }
      if (full_disk) {
        ASSERT_FALSE(warnings.empty());
        // rfind with start 0 is a prefix test: failed writes are the only warning allowed here.
        for (const std::string& w : warnings) EXPECT_EQ(w.rfind("spill: write failed for ", 0), 0u) << w;
      } else {
        EXPECT_TRUE(warnings.empty());
      }
      // What stayed in memory goes out again, and every step still undoes.
      h.set_resident_budget(1);
      // The last jump ended at kSteps, so the first undo arrives at states[8].
      for (int i = kSteps - 1; i >= 0; --i) {
        ASSERT_TRUE(h.undo(*doc));
        ASSERT_EQ(testing::snapshot(*doc), states[static_cast<std::size_t>(i)]) << "undo to " << i;
      }
      std::string why;
      EXPECT_TRUE(doc->validate(&why)) << why;
    }
  }
}

}  // namespace
}  // namespace photodoc

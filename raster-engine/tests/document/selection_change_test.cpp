/*
 * Checks two kinds of document-wide history record, the selection and the ICC profile. The
 * selection tests capture the old state, then read the dirty rectangles through a history observer
 * or straight from the record. The profile test gives its record both sides up front and drives
 * apply and unapply by hand.
 */
#include "raster-engine/history/selection_change.h"

#include <gtest/gtest.h>

#include "raster-engine/history/icc_profile_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/tests/change_records_test_support.h"

namespace photodoc {
namespace {

using testing::RecordScene;

TEST(SelectionChange, undo_redraws_both_the_old_and_the_new_selection) {
  RecordScene s;
  History history;
  DirtyList seen;
  history.observer = [&](HistoryEvent, const DirtyList& dirty) { seen = dirty; };
  {
    PixelTx tx(history, *s.doc, "Select");
    // The capture must come before the assignment below, or undo would bring back the new
    // selection.
    tx.add(SelectionChange::capture(*s.doc));
    s.doc->selection = {{20, 10, 30, 25}, std::nullopt, false};
    tx.commit();
  }
  ASSERT_TRUE(history.undo(*s.doc));
  EXPECT_EQ(s.doc->selection.bounds, (IRect{2, 3, 12, 13}));
  ASSERT_TRUE(s.doc->selection.mask.has_value());
  EXPECT_EQ(s.doc->selection.mask->row(0)[0], 90);
  IRect covered;
  for (const auto& [layer, rect] : seen) {
    EXPECT_EQ(layer, 0u);
    covered = unite(covered, rect);
  }
  // The old {2, 3, 12, 13} united with the new {20, 10, 30, 25} takes the smaller starts and the
  // larger ends.
  EXPECT_EQ(covered, (IRect{2, 3, 30, 25}));
  EXPECT_FALSE(history.summary.changes_pixels);
}

TEST(SelectionChange, reports_an_empty_entry_when_nothing_was_or_is_selected) {
  RecordScene s;
  s.doc->selection = Selection();
  auto record = SelectionChange::capture(*s.doc);
  DirtyList dirty;
  record->dirty_rects(dirty);
  // One entry with a default rectangle is expected, not an empty list.
  EXPECT_EQ(dirty, (DirtyList{{0, IRect{}}}));
  EXPECT_EQ(record->payload_bytes(), sizeof(SelectionChange));
}

TEST(IccProfileChange, restores_the_exact_bytes_and_name_an_empty_profile_included) {
  RecordScene s;
  s.doc->icc_profile.clear();
  s.doc->icc_name.clear();
  IccProfileChange record({}, "", {9, 8, 7}, "Wide");
  // The empty old side adds nothing; the new one adds 3 profile bytes and the 4 characters of
  // "Wide".
  EXPECT_EQ(record.payload_bytes(), sizeof(IccProfileChange) + 3 + 4);
  record.apply(*s.doc);
  EXPECT_EQ(s.doc->icc_profile, (std::vector<std::uint8_t>{9, 8, 7}));
  EXPECT_EQ(s.doc->icc_name, "Wide");
  record.unapply(*s.doc);
  EXPECT_TRUE(s.doc->icc_profile.empty());
  EXPECT_TRUE(s.doc->icc_name.empty());
}

}  // namespace
}  // namespace photodoc

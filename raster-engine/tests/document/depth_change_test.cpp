/*
 * Runs convert_bit_depth on a prepared scene and checks refusals, the call that changes nothing,
 * and both directions with their undo. Whole-document states are compared as strings taken before
 * the call and after it or its undo, so a stray change to the captured state fails the test. The
 * record kept by the History is inspected too, since the two directions need very different
 * amounts of saved data.
 */
#include "raster-engine/history/depth_change.h"

#include <gtest/gtest.h>

#include "raster-engine/history/raster_history.h"
#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"

namespace photodoc {
namespace {

using testing::DocumentState;
using testing::RecordScene;

TEST(ConvertBitDepth, refuses_bad_depths_and_open_steps_without_touching_the_document) {
  struct Case {
    std::int32_t depth;
    bool open_step;
    const char* message;
  };
  const Case cases[] = {
      {12, false, "depth must be 8 or 16 bits per channel"},
      {16, true, "a History step is already open"},
  };
  for (const Case& c : cases) {
    RecordScene s;
    History history;
    if (c.open_step) history.begin("Painting");
    const std::string before = DocumentState::of(*s.doc);
    std::string err;
    EXPECT_FALSE(convert_bit_depth(*s.doc, history, c.depth, &err));
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(DocumentState::of(*s.doc), before);
    // The open step does not count as a recorded one, so the list is empty in both cases.
    EXPECT_TRUE(history.steps.empty());
    history.drop_open_step();
  }
}

TEST(ConvertBitDepth, the_same_depth_succeeds_without_a_step) {
  RecordScene s;
  History history;
  EXPECT_TRUE(convert_bit_depth(*s.doc, history, 8));
  EXPECT_TRUE(history.steps.empty());
}

TEST(ConvertBitDepth, undo_of_sixteen_to_eight_gives_back_the_exact_samples) {
  RecordScene s(16);
  History history;
  const std::string deep = DocumentState::of(*s.doc);
  ASSERT_TRUE(convert_bit_depth(*s.doc, history, 8));
  EXPECT_EQ(history.undo_label(), "Convert to 8 Bits/Channel");
  EXPECT_EQ(s.doc->depth, 8);
  EXPECT_TRUE(s.pixels(s.paint).deep_planes.empty());
  ASSERT_TRUE(history.undo(*s.doc));
  EXPECT_EQ(DocumentState::of(*s.doc), deep);
  // The undone step stays in the list for redo, so its record can still be read here.
  const auto& record = static_cast<const DepthChange&>(*history.steps[0]->records[0]);
  EXPECT_EQ(record.deep_snapshots.size(), 3u);
  // Two bytes a sample: 3600 for the Background, 1280 and 1440 for the two smaller layers, 6320
  // samples or 12640 bytes on top of the record itself.
  EXPECT_EQ(record.payload_bytes(), sizeof(DepthChange) + 2u * (3 * 40 * 30 + 4 * 20 * 16 + 4 * 20 * 18));
}

TEST(ConvertBitDepth, undo_of_eight_to_sixteen_drops_the_twins) {
  RecordScene s;
  History history;
  DirtyList seen;
  // Overwrites the list at each event, so seen holds the latest one.
  history.observer = [&](HistoryEvent, const DirtyList& dirty) { seen = dirty; };
  const std::string shallow = DocumentState::of(*s.doc);
  ASSERT_TRUE(convert_bit_depth(*s.doc, history, 16));
  EXPECT_EQ(history.undo_label(), "Convert to 16 Bits/Channel");
  // Multiplying by 257 maps 0 to 0 and 255 to 65535, the full range.
  EXPECT_EQ(s.pixels(s.paint).deep_planes[0].row(0)[0], s.pixels(s.paint).planes[0].row(0)[0] * 257);
  EXPECT_EQ(seen, (DirtyList{{0, IRect{0, 0, 40, 30}}, {0, IRect{0, 0, 40, 30}}}));
  ASSERT_TRUE(history.undo(*s.doc));
  EXPECT_EQ(DocumentState::of(*s.doc), shallow);
  // No samples are saved in this direction, because undo only has to drop the twins.
  EXPECT_EQ(history.steps[0]->records[0]->payload_bytes(), sizeof(DepthChange));
}

}  // namespace
}  // namespace photodoc

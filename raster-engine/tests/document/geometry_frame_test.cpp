/*
 * Exercises the frame that runs a geometry edit as one history step. run_geometry_step calls the
 * mutation, then an optional follower, and either commits a single step or puts the document back
 * as it was. The tests take a DocumentState string before the edit and compare it after failure,
 * undo and redo, so a difference in any part it captures is noticed. Two small tests cover the
 * canvas limits and the interpolation names.
 */
#include "raster-engine/geometry/geometry_frame.h"

#include <gtest/gtest.h>

#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/geometry/document_meta_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/history/smart_placement_change.h"
#include "raster-engine/tests/change_records_test_support.h"
#include "raster-engine/tests/document_state.h"

namespace photodoc::geometry_ops {
namespace {

using testing::DocumentState;
using testing::RecordScene;

TEST(GeometryFrame, canvas_limits_name_the_first_broken_rule) {
  struct Case {
    std::int64_t rows, cols;
    const char* text;
  };
  // The minimum size is checked first, then height, then width, so 32768 x 30721 is reported for
  // its height though both sides are too large. The limits themselves, 32767 and 30720, are still
  // allowed.
  const Case cases[] = {
      {0, 5, "the size must be at least 1 x 1 px"},   {5, -1, "the size must be at least 1 x 1 px"},
      {32768, 100, "height exceeds 32767 px"},        {100, 30721, "width exceeds 30720 px"},
      {32768, 30721, "height exceeds 32767 px"},      {32767, 30720, ""},
      {1, 1, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    // An empty text marks the accepted sizes, for which the error string has to stay empty too.
    EXPECT_EQ(check_canvas_limits(c.rows, c.cols, &error), *c.text == '\0') << c.rows << " x " << c.cols;
    EXPECT_EQ(error, c.text);
  }
}

TEST(GeometryFrame, interp_names_follow_the_table_and_fold_unknown_values_to_automatic) {
  EXPECT_STREQ(interp_name(Interp::NearestNeighbor), "Nearest Neighbor");
  EXPECT_STREQ(interp_name(Interp::Bicubic), "Bicubic");
  EXPECT_STREQ(interp_name(Interp::Lanczos), "Lanczos");
  // The cast makes a value that no name covers; it must fold to a name and not read past a table.
  EXPECT_STREQ(interp_name(static_cast<Interp>(9)), "Automatic");
}

TEST(GeometryFrame, a_committed_step_undoes_and_redoes_byte_identically) {
  for (int depth : {8, 16}) {
    RecordScene s(depth);
    s.doc->guides = {{true, 10.5}, {false, 3}};
    History history;
    const std::string before = DocumentState::of(*s.doc);
    ExtraChanges extra;
    std::string after;
    ASSERT_TRUE(run_geometry_step(
        *s.doc, history, "Test Step",
        [&](std::string&) {
          // These edits write straight into the document and record nothing, so the frame itself
          // has to find out what changed and turn it into history records.
          s.pixels(s.paint).planes[0].fill(9);
          s.doc->alpha_channels[0].plane.fill(1);
          s.doc->dpi = 300;
          s.doc->guides.push_back({true, 1});
          auto& smart = static_cast<SmartObjectLayer&>(s.layer(s.smart));
          // Placements go the other way: the mutation builds the change, applies it and hands it
          // over through extra. The old matrix and bounds are read here, before apply overwrites
          // them; otherwise undo would restore the new placement.
          auto change = std::make_unique<SmartPlacementChange>(s.smart, smart.placement_matrix,
                                                               smart.placement_bounds, PlacementMatrix{1, 0, 0, 1, 0, 0},
                                                               IRect{0, 0, 5, 5});
          change->apply(*s.doc);
          extra.push_back(std::move(change));
          return true;
        },
        nullptr, &extra))
        << depth;
    after = DocumentState::of(*s.doc);
    ASSERT_EQ(history.steps.size(), 1u);
    EXPECT_EQ(history.steps[0]->label, "Test Step");
    // Pixels, document data and the placement make three records, although the mutation touched
    // more separate things than that.
    ASSERT_EQ(history.steps[0]->records.size(), 3u);
    EXPECT_STREQ(history.steps[0]->records[1]->kind(), "DocumentMeta");
    // The record keeps the guides of both sides, two before and three after: 72 + 16 * 5 = 152
    // bytes.
    EXPECT_EQ(history.steps[0]->records[1]->payload_bytes(), 72u + 16u * 5u);
    ASSERT_TRUE(history.undo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), before) << depth;
    ASSERT_TRUE(history.redo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), after) << depth;
  }
}

TEST(GeometryFrame, a_failed_mutation_restores_document_resolution_guides_and_placements) {
  RecordScene s(16);
  s.doc->guides = {{true, 10.5}};
  History history;
  const std::string before = DocumentState::of(*s.doc);
  ExtraChanges extra;
  std::string error;
  EXPECT_FALSE(run_geometry_step(
      *s.doc, history, "Image Size",
      [&](std::string&) {
        s.pixels(s.background).planes[1].fill(0);
        // The size, resolution, guides and selection are all damaged before the failure, so the
        // rollback has to cover more than pixels.
        s.doc->height = 99;
        s.doc->dpi = 1;
        s.doc->guides.clear();
        s.doc->selection.bounds = {};
        auto& smart = static_cast<SmartObjectLayer&>(s.layer(s.smart));
        auto change = std::make_unique<SmartPlacementChange>(s.smart, smart.placement_matrix, smart.placement_bounds,
                                                             PlacementMatrix{2, 0, 0, 2, 0, 0}, IRect{0, 0, 9, 9});
        // This change is already applied when the mutation fails. The frame must revert it and
        // empty the list, or the smart object would keep the doubled matrix.
        change->apply(*s.doc);
        extra.push_back(std::move(change));
        return false;
      },
      &error, &extra));
  // The mutation left its message empty, so the frame forms one from the step's label.
  EXPECT_EQ(error, "Image Size failed");
  EXPECT_TRUE(extra.empty());
  EXPECT_EQ(DocumentState::of(*s.doc), before);
  EXPECT_TRUE(history.steps.empty());
  // An open step left behind would make the next geometry edit fail, as the following test shows.
  EXPECT_FALSE(history.open);
}

TEST(GeometryFrame, the_mutations_own_sentence_is_reported_and_an_open_step_is_refused_untouched) {
  RecordScene s;
  History history;
  std::string error;
  EXPECT_FALSE(run_geometry_step(
      *s.doc, history, "Crop",
      [](std::string& message) {
        message = "crop: allocation failed";
        return false;
      },
      &error));
  EXPECT_EQ(error, "crop: allocation failed");

  // Leaves a step open on purpose. The refusal must come before the mutation runs, because no step
  // would exist to take its edits back.
  history.begin("Other");
  bool ran = false;
  EXPECT_FALSE(run_geometry_step(
      *s.doc, history, "Crop",
      [&](std::string&) {
        ran = true;
        return true;
      },
      &error));
  EXPECT_FALSE(ran);
  EXPECT_EQ(error, "a history step is already open");
  // Discards the step opened above, which the refused call must not have closed.
  history.drop_open_step();
}

TEST(GeometryFrame, a_follower_runs_last_inside_the_step_and_its_refusal_takes_the_whole_step_back) {
  // The same edit runs twice, once with a follower that agrees and once with one that refuses.
  for (const bool refuse : {false, true}) {
    RecordScene s;
    History history;
    const std::string before = DocumentState::of(*s.doc);
    const IRect old_canvas{0, 0, s.doc->height, s.doc->width};
    bool mutated = false;
    const StepFollower follower = [&](const svgscene::Mat3& map, const IRect& canvas, PixelTx& tx,
                                      std::string& message) {
      // Set by the mutation, so this proves the order. The checks are EXPECT and not ASSERT
      // because this lambda returns a value, and a failing ASSERT returns without one.
      EXPECT_TRUE(mutated);
      // translate(3, -4) keeps its offsets in e and f; the follower gets the map as the caller
      // passed it.
      EXPECT_EQ(map.e, 3);
      EXPECT_EQ(map.f, -4);
      EXPECT_EQ(canvas, old_canvas);
      EXPECT_TRUE(tx.is_open());
      // Adds a record through the transaction that is still open, so it belongs to the same step.
      // The guides are passed as they stand now, with the one the mutation just added.
      tx.apply(std::make_unique<DocumentMetaChange>(s.doc->dpi, s.doc->guides, 999, s.doc->guides));
      if (refuse) message = "the paths could not follow";
      return !refuse;
    };
    std::string error;
    const bool done = run_geometry_step(
        *s.doc, history, "Crop",
        [&](std::string&) {
          mutated = true;
          s.pixels(s.background).planes[0].fill(7);
          s.doc->guides.push_back({true, 2});
          return true;
        },
        &error, nullptr, FollowStep{follower, svgscene::Mat3::translate(3, -4)});
    EXPECT_EQ(done, !refuse);
    if (refuse) {
      EXPECT_EQ(error, "the paths could not follow");
      // The follower's own resolution change has to go as well, not just the mutation's pixels and
      // guide.
      EXPECT_EQ(DocumentState::of(*s.doc), before);
      EXPECT_TRUE(history.steps.empty());
      EXPECT_FALSE(history.open);
      continue;
    }
    ASSERT_EQ(history.steps.size(), 1u);
    // The pixel fill, the new guide and the follower's resolution change account for the three
    // records, undone together below.
    ASSERT_EQ(history.steps[0]->records.size(), 3u);
    EXPECT_EQ(s.doc->dpi, 999);
    const std::string after = DocumentState::of(*s.doc);
    ASSERT_TRUE(history.undo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), before);
    ASSERT_TRUE(history.redo(*s.doc));
    EXPECT_EQ(DocumentState::of(*s.doc), after);
  }
}

}  // namespace
}  // namespace photodoc::geometry_ops

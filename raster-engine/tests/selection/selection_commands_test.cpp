/*
 * Runs the selection commands against small documents and checks both the selection they leave and
 * the history they write. A command takes the document, its history and an optional error string,
 * and returns false with a message when it refuses. A successful one is expected to record one
 * step under its own label, except a deselect with nothing selected, which succeeds without a
 * step. Deselecting stores the dropped area in last_selection, where reselect finds it, and undo
 * and redo have to restore that stored area together with the current selection.
 */
#include "raster-engine/selection/selection_commands.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::selection_ops {
namespace {

// Rectangles read top, left, bottom, right with exclusive far edges, so this document's whole
// canvas is {0, 0, 20, 30}: 20 rows by 30 columns.
struct Doc {
  std::unique_ptr<DivuzDocument> doc = testing::layered_doc(Mode::RGB, 20, 30);
  History history;
  DirtyList last_dirty;
  Doc() {
    // Each event overwrites the list, so last_dirty holds just the latest one. The lambda captures
    // this, so a Doc has to stay where it was constructed.
    history.observer = [this](HistoryEvent, const DirtyList& dirty) { last_dirty = dirty; };
  }
};

TEST(SelectionCommands, each_records_one_step_with_its_label) {
  struct Case {
    const char* label;
    std::function<bool(Doc&)> run;
  };
  const Case cases[] = {
      {"Select All", [](Doc& d) { return select_all(*d.doc, d.history, nullptr); }},
      {"Rectangular Marquee",
       [](Doc& d) { return select_rect(*d.doc, d.history, {1, 1, 5, 5}, CombineMode::Add, false, nullptr, 0); }},
      {"Elliptical Marquee",
       [](Doc& d) { return select_ellipse(*d.doc, d.history, {1, 1, 9, 9}, CombineMode::Replace, true, nullptr, 0); }},
      {"Lasso",
       [](Doc& d) {
         return select_lasso(*d.doc, d.history, {{1, 1}, {9, 1}, {5, 8}}, CombineMode::Replace, true, nullptr, 0);
       }},
      {"Inverse", [](Doc& d) { return inverse(*d.doc, d.history, nullptr); }},
      {"Feather", [](Doc& d) { return feather(*d.doc, d.history, nullptr, 1.5f); }},
      {"Fringe", [](Doc& d) { return border(*d.doc, d.history, 2, nullptr); }},
      {"Expand", [](Doc& d) { return expand(*d.doc, d.history, 3, nullptr); }},
      {"Contract", [](Doc& d) { return contract(*d.doc, d.history, 2, nullptr); }},
      {"Move Selection", [](Doc& d) { return move_outline(*d.doc, d.history, 1, 2, nullptr); }},
      {"Load Selection",
       [](Doc& d) {
         // The loaded area starts at row and column -3, so this case also covers a rectangle that
         // crosses the canvas corner.
         Selection s;
         s.bounds = {-3, -3, 4, 4};
         return replace_selection(*d.doc, d.history, s, nullptr, nullptr);
       }},
      {"Deselect", [](Doc& d) { return deselect(*d.doc, d.history, nullptr); }},
  };
  for (const Case& c : cases) {
    Doc d;
    // Written straight into the document, past the history, so the label list below can hold
    // nothing but the command's own step. At 8 by 12 pixels the area is large enough to survive
    // the contraction by 2.
    d.doc->selection.bounds = {4, 4, 12, 16};
    d.doc->selection.hidden = true;
    ASSERT_TRUE(c.run(d)) << c.label;
    EXPECT_EQ(d.history.labels(), std::vector<std::string>{c.label});
    EXPECT_TRUE(d.doc->selection.hidden) << c.label << ": the outline stays hidden";
    // The new outline redraws, not only the old one.
    const IRect now = d.doc->selection.bounds;
    // An empty result, as after Deselect, has no outline to draw and passes at once. Otherwise one
    // entry with id 0 must contain the whole new bounds; two rectangles that cover it only
    // together would not do.
    bool reported = now.empty();
    for (const auto& [id, r] : d.last_dirty) reported = reported || (id == 0 && r.contains(now));
    EXPECT_TRUE(reported) << c.label;
  }
}

TEST(SelectionCommands, refuse_in_lower_case_while_a_step_is_open_after_their_own_checks) {
  Doc d;
  // With this step left open, any command that gets as far as starting its own step has to refuse.
  d.history.begin("Other");
  std::string error;
  EXPECT_FALSE(select_all(*d.doc, d.history, &error));
  EXPECT_EQ(error, "a history step is already open");
  EXPECT_TRUE(deselect(*d.doc, d.history, &error));  // nothing selected: no step needed
  // The message names the missing selection and not the open step, which shows that a command's
  // own checks come first.
  EXPECT_FALSE(feather(*d.doc, d.history, &error, 2));
  EXPECT_EQ(error, "feather: no selection");
  // With an area selected, the next two calls get past the selection check and fail on their
  // arguments, a zero offset and a zero width.
  d.doc->selection.bounds = {1, 1, 3, 3};
  EXPECT_FALSE(move_outline(*d.doc, d.history, 0, 0, &error));
  EXPECT_EQ(error, "move selection: zero offset");
  EXPECT_FALSE(border(*d.doc, d.history, 0, &error));
  EXPECT_EQ(error, "border: width must be ≥ 1");
  d.history.drop_open_step();
}

TEST(Deselect, remembers_for_reselect_and_undo_gives_back_what_was_remembered) {
  Doc d;
  d.doc->selection.bounds = {2, 2, 6, 6};
  ASSERT_TRUE(deselect(*d.doc, d.history, nullptr));
  EXPECT_TRUE(d.doc->selection.bounds.empty());
  EXPECT_TRUE(can_reselect(*d.doc));
  ASSERT_TRUE(d.history.undo(*d.doc));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{2, 2, 6, 6}));
  // Undo must also put back the remembered area as it was before the step, here none, and not only
  // the current selection.
  EXPECT_FALSE(can_reselect(*d.doc)) << "nothing was remembered before the Deselect";
  ASSERT_TRUE(d.history.redo(*d.doc));
  EXPECT_TRUE(can_reselect(*d.doc));
  // Brings {2, 2, 6, 6} back so that the next deselect has an area to remember.
  ASSERT_TRUE(d.history.undo(*d.doc));
  ASSERT_TRUE(deselect(*d.doc, d.history, nullptr));
  ASSERT_TRUE(reselect(*d.doc, d.history, nullptr));
  // The second call runs with the area already selected and still succeeds, so reselecting does
  // not use up what was remembered.
  ASSERT_TRUE(reselect(*d.doc, d.history, nullptr));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{2, 2, 6, 6}));
  // Emptied directly, without a step. The deselect that follows must not replace the remembered
  // area with this empty one.
  d.doc->selection = {};
  ASSERT_TRUE(deselect(*d.doc, d.history, nullptr));  // nothing selected: kept
  EXPECT_TRUE(can_reselect(*d.doc));
  // Only row 0 is left, while the remembered area starts at row 2, so nothing of it overlaps the
  // canvas.
  d.doc->height = 1;  // as after a crop
  std::string error;
  EXPECT_FALSE(reselect(*d.doc, d.history, &error));
  EXPECT_EQ(error, "the deselected area lies outside the canvas");
  // A new document tells the two refusals apart: never having deselected gives a different message
  // from an area that no longer fits.
  Doc fresh;
  EXPECT_FALSE(reselect(*fresh.doc, fresh.history, &error));
  EXPECT_EQ(error, "nothing has been deselected yet");
}

// Two Deselects: undoing the second brings back the selection it dropped
// and Reselect's first one, mask and all; redo remembers the second again.
TEST(Deselect, undo_and_redo_trade_the_remembered_selection_too) {
  Doc d;
  // An ellipse brings a mask along, so the test can check that coverage is restored and not just
  // the bounds.
  ASSERT_TRUE(select_ellipse(*d.doc, d.history, {1, 1, 9, 11}, CombineMode::Replace, true, nullptr, 0));
  const Selection first = d.doc->selection.clone();
  ASSERT_TRUE(first.mask.has_value());
  ASSERT_TRUE(deselect(*d.doc, d.history, nullptr));
  ASSERT_TRUE(select_rect(*d.doc, d.history, {5, 6, 15, 25}, CombineMode::Replace, false, nullptr, 0));
  ASSERT_TRUE(deselect(*d.doc, d.history, nullptr));
  EXPECT_EQ(d.doc->last_selection.bounds, (IRect{5, 6, 15, 25}));

  ASSERT_TRUE(d.history.undo(*d.doc));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{5, 6, 15, 25}));
  EXPECT_EQ(d.doc->last_selection.bounds, first.bounds);
  ASSERT_TRUE(d.doc->last_selection.mask.has_value());
  // Compares cols values from the start of each row, so the result does not depend on how the two
  // planes space their rows in memory.
  for (int y = 0; y < first.mask->rows; ++y)
    ASSERT_TRUE(std::equal(first.mask->row(y), first.mask->row(y) + first.mask->cols,
                           d.doc->last_selection.mask->row(y)));
  ASSERT_TRUE(d.history.redo(*d.doc));
  EXPECT_TRUE(d.doc->selection.bounds.empty());
  EXPECT_EQ(d.doc->last_selection.bounds, (IRect{5, 6, 15, 25}));
  // Reselect after the undo brings back the first selection.
  ASSERT_TRUE(d.history.undo(*d.doc));
  // The undo before this one took back the second Deselect, and this one takes back the
  // rectangular marquee. That is the state just after the first Deselect: nothing selected, the
  // ellipse remembered.
  ASSERT_TRUE(d.history.undo(*d.doc));
  EXPECT_TRUE(d.doc->selection.bounds.empty());
  ASSERT_TRUE(reselect(*d.doc, d.history, nullptr));
  EXPECT_EQ(d.doc->selection.bounds, first.bounds);
}

TEST(Marquees, combine_with_an_empty_selection_as_replace_and_off_canvas_deselects) {
  // Taken literally, subtracting from nothing or intersecting with nothing would select nothing.
  // With no selection to combine with, the new rectangle is taken as it is.
  for (CombineMode mode : {CombineMode::Subtract, CombineMode::Intersect}) {
    Doc d;
    ASSERT_TRUE(select_rect(*d.doc, d.history, {1, 2, 5, 6}, mode, false, nullptr, 0));
    EXPECT_EQ(d.doc->selection.bounds, (IRect{1, 2, 5, 6}));
  }
  Doc d;
  d.doc->selection.bounds = {1, 1, 3, 3};
  // Row 40 and column 40 lie outside the 20 by 30 canvas, so nothing is left to select. The
  // command still succeeds and keeps its own label in the history.
  ASSERT_TRUE(select_rect(*d.doc, d.history, {40, 40, 50, 50}, CombineMode::Replace, false, nullptr, 0));
  EXPECT_TRUE(d.doc->selection.bounds.empty());
  EXPECT_EQ(d.history.labels(), std::vector<std::string>{"Rectangular Marquee"});
}

TEST(MoveOutline, keeps_one_pixel_or_refuses_to_leave_the_canvas) {
  Doc d;
  d.doc->selection.bounds = {0, 0, 10, 10};
  // The offsets are rows, then columns. Columns 0 to 10 become 29 to 39 and are cut at 30, leaving
  // a strip one column wide.
  ASSERT_TRUE(move_outline(*d.doc, d.history, 0, 29, nullptr));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{0, 29, 10, 30}));
  std::string error;
  // One more column would put the strip at 30, past the last column, so the move is refused
  // instead of emptying the selection.
  EXPECT_FALSE(move_outline(*d.doc, d.history, 0, 1, &error));
  EXPECT_EQ(error, "move selection: the selection would leave the canvas");
  d.doc->selection = {};
  EXPECT_FALSE(move_outline(*d.doc, d.history, 1, 0, &error));
  EXPECT_EQ(error, "move selection: no selection");
}

TEST(SelectionCommands, repeated_and_no_op_commands_still_record_steps) {
  Doc d;
  ASSERT_TRUE(select_all(*d.doc, d.history, nullptr));
  ASSERT_TRUE(select_all(*d.doc, d.history, nullptr));
  // A zero radius changes nothing here but still records a step, unlike the zero offset that
  // move_outline refuses.
  ASSERT_TRUE(feather(*d.doc, d.history, nullptr, 0.0f));
  EXPECT_EQ(d.history.labels(), (std::vector<std::string>{"Select All", "Select All", "Feather"}));
  EXPECT_EQ(d.doc->selection.bounds, (IRect{0, 0, 20, 30}));
  auto empty = std::make_unique<DivuzDocument>();
  std::string error;
  EXPECT_FALSE(select_all(*empty, d.history, &error));
  EXPECT_EQ(error, "empty document");
}

}  // namespace
}  // namespace photodoc::selection_ops

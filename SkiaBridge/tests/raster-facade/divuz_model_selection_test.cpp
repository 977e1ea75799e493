// The raster facade's selection queries and commands: combine codes,
// rectangle rounding, its own sentences and the mask-bytes size checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"

namespace skiabridge {

namespace {

// Every test starts from a fresh model holding a 40 x 30 document, so x 0 to 39 and y 0 to 29 are
// on the canvas. The model posts its change callback instead of calling it at once, which is why
// tests drain the main queue before they read the counter.
class DivuzSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    // The callback captures the fixture by plain pointer, so a posted call must not run after the
    // fixture is gone; TearDown drains the queue while the members still exist.
    model_->documentDidChange = [this] { ++changes_; };
    std::string error;
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a model
    // without its document.
    ASSERT_TRUE(model_->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  }
  void TearDown() override { platform::drain_main_queue(); }
  // Meant for calls that should succeed, as text to print on failure. Tests of refusals use a
  // fresh local string, so text left by an earlier call cannot pass for the expected sentence.
  std::string error_;
  std::shared_ptr<WexoDivuzModel> model_;
  int changes_ = 0;
};

TEST_F(DivuzSelectionTest, combine_codes_outside_0_to_3_replace) {
  struct Case {
    std::int64_t code;
    WexoDivuzRect bounds;
  };
  // Existing selection x 0-10; the new rectangle x 5-20 (all 10 rows high).
  const Case cases[] = {
      {0, {5, 0, 15, 10}}, {7, {5, 0, 15, 10}}, {-1, {5, 0, 15, 10}},
      {1, {0, 0, 20, 10}}, {2, {0, 0, 5, 10}},  {3, {5, 0, 5, 10}},
  };
  // The first selectRect replaces whatever the previous case left, so cases do not build on each
  // other. With 0-10 and 5-20, code 1 gives 0-20, code 2 leaves 0-5 and code 3 keeps 5-10; the
  // other codes give 5-20.
  for (const Case& c : cases) {
    ASSERT_TRUE(model_->selection().selectRect({0, 0, 10, 10}, 0, 0, false, &error_)) << error_;
    ASSERT_TRUE(model_->selection().selectRect({5, 0, 15, 10}, c.code, 0, false, &error_)) << error_;
    EXPECT_EQ(model_->selection().selectionBounds(), c.bounds) << c.code;
    EXPECT_EQ(model_->undoLabel(), "Rectangular Marquee");
  }
}

TEST_F(DivuzSelectionTest, rectangles_round_corners_half_away_from_zero_from_either_corner) {
  struct Case {
    WexoDivuzRect in;
    WexoDivuzRect out;
  };
  // The size is the distance between the two rounded corners, not the rounded size: a width of 2.2
  // from 1.4 ends at 3.6, so it becomes 4 - 1 = 3 and not 2.
  const Case cases[] = {
      {{10, 20, 100 - 90, 5}, {10, 20, 10, 5}},
      {{20, 25, -10, -5}, {10, 20, 10, 5}},     // negative sizes: the other corner
      {{2.5, 3.5, 4, 4}, {3, 4, 4, 4}},         // x.5 away from zero: 3..7, 4..8
      {{1.4, 1.6, 2.2, 2.2}, {1, 2, 3, 2}},     // 1.4->1, 3.6->4; 1.6->2, 3.8->4
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(model_->selection().selectRect(c.in, 0, 0, false, &error_)) << error_;
    EXPECT_EQ(model_->selection().selectionBounds(), c.out) << c.in.x << "," << c.in.y;
    EXPECT_TRUE(model_->selection().isRectSelection());
  }
}

TEST_F(DivuzSelectionTest, own_sentences_refuse_before_the_engine) {
  struct Case {
    const char* name;
    // Taking the error pointer as an argument lets the loop run the same call twice, once with a
    // string and once with null.
    std::function<bool(WexoDivuzModel&, std::string*)> run;
    const char* sentence;
  };
  // 16 bytes are enough for 4 x 4 but not for the 4 x 5 mask below, which needs 20. The lambdas
  // capture this string by reference, so it has to outlive the table.
  const std::string small(16, '\xFF');
  const Case cases[] = {
      {"two-point lasso",
       [](WexoDivuzModel& m, std::string* e) { return m.selection().selectLassoPoints({{1, 1}, {9, 9}}, 0, 0, true, e); },
       "A lasso needs at least three points."},
      {"wand at x = width",
       [](WexoDivuzModel& m, std::string* e) { return m.selection().selectWandAt(40, 0, 32, true, 0, true, e); },
       "The point lies outside the canvas."},
      {"wand at y = -1", [](WexoDivuzModel& m, std::string* e) { return m.selection().selectWandAt(0, -1, 32, true, 0, true, e); },
       "The point lies outside the canvas."},
      {"mask width 0",
       [&](WexoDivuzModel& m, std::string* e) { return m.selection().loadSelectionFromMaskBytes(small, 0, 4, 0, 0, 0, e); },
       "That selection mask is not the size it says it is."},
      {"mask too few bytes",
       [&](WexoDivuzModel& m, std::string* e) { return m.selection().loadSelectionFromMaskBytes(small, 4, 5, 0, 0, 0, e); },
       "That selection mask is not the size it says it is."},
      // 30720 x 200000 passes 32 bits as a product: refused, nothing allocated.
      {"mask 30720 x 200000",
       [&](WexoDivuzModel& m, std::string* e) { return m.selection().loadSelectionFromMaskBytes(small, 30720, 200000, 0, 0, 0, e); },
       "That selection mask is not the size it says it is."},
      {"mask 2^32 + 1 wide",
       [&](WexoDivuzModel& m, std::string* e) {
         // Cut to 32 bits this width would become 1, and a 1 x 1 mask fits in the 16 bytes. The
         // refusal therefore shows that the full 64-bit value is checked.
         return m.selection().loadSelectionFromMaskBytes(small, (std::int64_t{1} << 32) + 1, 1, 0, 0, 0, e);
       },
       "That selection mask is not the size it says it is."},
      {"mask 30721 columns",
       [](WexoDivuzModel& m, std::string* e) {
         // The string holds exactly the bytes claimed, so the size check passes and the refusal
         // comes later, with a different sentence, for being one column over 30720.
         return m.selection().loadSelectionFromMaskBytes(std::string(30721, '\xFF'), 30721, 1, 0, 0, 0, e);
       },
       "Load Selection failed."},
      {"mask 32768 rows",
       [](WexoDivuzModel& m, std::string* e) {
         // The same for height: the byte count is right, and 32768 rows is one over the limit of
         // 32767.
         return m.selection().loadSelectionFromMaskBytes(std::string(32768, '\xFF'), 1, 32768, 0, 0, 0, e);
       },
       "Load Selection failed."},
      {"no layer mask",
       [](WexoDivuzModel& m, std::string* e) { return m.selection().loadSelectionFromLayerMask(m.layers().activeLayerId(), 0, e); },
       "That layer has no mask to load as a selection."},
      {"feather without selection", [](WexoDivuzModel& m, std::string* e) { return m.selection().feather(2, e); },
       "feather: no selection"},
  };
  // A refused command must leave no history step, so the label is taken once here and compared
  // after each case.
  const std::string undo_before = model_->undoLabel();
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(c.run(*model_, &error)) << c.name;
    EXPECT_EQ(error, c.sentence) << c.name;
    EXPECT_EQ(model_->undoLabel(), undo_before) << c.name;
    EXPECT_FALSE(c.run(*model_, nullptr)) << c.name;  // a null error is fine
  }
  // The last pixel of the canvas is accepted, which fixes the edge from the inside: x = 39 works
  // where x = 40 was refused above.
  EXPECT_TRUE(model_->selection().selectWandAt(39, 29, 32, true, 0, true, &error_)) << error_;
}

TEST_F(DivuzSelectionTest, mask_bytes_load_the_on_canvas_part_and_ignore_extra_bytes) {
  std::string bytes(4 * 6, '\xFF');
  // Four bytes beyond the 24 that 4 x 6 needs: the byte count is a minimum, not an exact match.
  bytes += "tail";
  ASSERT_TRUE(model_->selection().loadSelectionFromMaskBytes(bytes, 4, 6, -2, -3, 0, &error_)) << error_;
  // Placed at -2, -3, the mask covers columns -2 to 1 and rows -3 to 2, so columns 0-1 and rows
  // 0-2 remain: 2 wide, 3 high.
  EXPECT_EQ(model_->selection().selectionBounds(), (WexoDivuzRect{0, 0, 2, 3}));
  EXPECT_EQ(model_->undoLabel(), "Load Selection");
}

TEST_F(DivuzSelectionTest, bounds_outline_and_hidden_flag) {
  EXPECT_EQ(model_->selection().selectionOutlinePath(), nullptr);
  ASSERT_TRUE(model_->selection().deselect(&error_));  // nothing selected: no step
  EXPECT_FALSE(model_->canUndo());
  ASSERT_TRUE(model_->selection().selectRect({10, 20, 100, 50}, 0, 0, false, &error_));
  EXPECT_EQ(model_->selection().selectionBounds(), (WexoDivuzRect{10, 20, 30, 10}));  // cut to the 40 x 30 canvas
  const svgscene::PathData* first = model_->selection().selectionOutlinePath();
  ASSERT_NE(first, nullptr);
  // Compares addresses, not shapes: asking again without a change hands back the same path object.
  // The test fetches the pointer anew after the next selection instead of relying on this one.
  EXPECT_EQ(first, model_->selection().selectionOutlinePath());
  const std::uint64_t epoch = model_->selectionEpoch();
  ASSERT_TRUE(model_->selection().selectEllipse({0, 0, 20, 20}, 0, 0, true, &error_));
  EXPECT_NE(model_->selectionEpoch(), epoch);
  EXPECT_FALSE(model_->selection().isRectSelection());
  ASSERT_NE(model_->selection().selectionOutlinePath(), nullptr);
  // A rectangle can be drawn with five segments (a move, three lines, a close), so more than five
  // tells the ellipse's outline from a box.
  EXPECT_GT(model_->selection().selectionOutlinePath()->segments.size(), 5u);

  // Callbacks still waiting from the selections above would otherwise be counted as caused by the
  // hidden flag.
  platform::drain_main_queue();
  const int before = changes_;
  const std::uint64_t shown_epoch = model_->selectionEpoch();
  model_->selection().setSelectionHidden(false);  // unchanged: nothing
  platform::drain_main_queue();
  EXPECT_EQ(changes_, before);
  model_->selection().setSelectionHidden(true);
  platform::drain_main_queue();
  EXPECT_TRUE(model_->selection().selectionHidden());
  EXPECT_EQ(changes_, before + 1);
  EXPECT_EQ(model_->selectionEpoch(), shown_epoch);  // hiding is no change of the selection

  // Deselecting has to come first: it is what leaves a selection for reselect to bring back.
  ASSERT_TRUE(model_->selection().deselect(&error_));
  EXPECT_TRUE(model_->selection().canReselect());
  ASSERT_TRUE(model_->selection().reselect(&error_));
  EXPECT_EQ(model_->undoLabel(), "Reselect");
  ASSERT_TRUE(model_->selection().selectAll(&error_));
  EXPECT_EQ(model_->selection().selectionBounds(), (WexoDivuzRect{0, 0, 40, 30}));
  EXPECT_TRUE(model_->selection().isRectSelection());
}

TEST_F(DivuzSelectionTest, save_and_load_selection_through_alpha_channels) {
  ASSERT_TRUE(model_->selection().selectRect({2, 2, 6, 6}, 0, 0, false, &error_));
  // An empty name lets the model choose one, here "Alpha 1".
  ASSERT_TRUE(model_->selection().selectionToAlphaChannel("", &error_)) << error_;
  EXPECT_EQ(model_->alphaChannelNames(), std::vector<std::string>{"Alpha 1"});
  // Clearing the selection first proves that the bounds checked below come from the channel and
  // not from the original rectangle.
  ASSERT_TRUE(model_->selection().deselect(&error_));
  ASSERT_TRUE(model_->selection().alphaChannelToSelection(0, 0, &error_)) << error_;
  EXPECT_EQ(model_->selection().selectionBounds(), (WexoDivuzRect{2, 2, 6, 6}));
  std::string error;
  // One channel exists, so index 0 is the last valid one. The test asks for some message but does
  // not fix its wording.
  EXPECT_FALSE(model_->selection().alphaChannelToSelection(5, 0, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace

}  // namespace skiabridge

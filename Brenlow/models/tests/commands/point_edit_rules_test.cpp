// The point-editing rows: what the canvas's point editing and the selection
// enable, and which rows then act on anchors instead of whole paths.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Brenlow/models/window-controller/WexoPointEditRules.h"

namespace brenlow {
namespace {

constexpr WexoPathEditFacts kNoCanvas{};
// In order: whether there is a canvas, whether its points are being edited, how many anchors are
// selected, the anchor a reorient would use with -1 for none, and whether the selected anchors can
// be joined.
constexpr WexoPathEditFacts kIdle{true, false, 0, -1};
constexpr WexoPathEditFacts kEditingNone{true, true, 0, -1};
// The 3 is an anchor index, not a count. It is what enables reorienting in the cases below, where
// the -1 of kEditingTwo disables it.
constexpr WexoPathEditFacts kEditingOne{true, true, 1, 3};
// Two open ends a join connects, and two anchors it cannot (an inner one).
constexpr WexoPathEditFacts kEditingTwo{true, true, 2, -1, true};
constexpr WexoPathEditFacts kEditingTwoUnjoinable{true, true, 2, -1, false};
constexpr WexoPathEditFacts kEditingThree{true, true, 3, 0};
// Counts a canvas leaves behind outside point editing count for nothing
// where the rule asks for editing.
constexpr WexoPathEditFacts kIdleWithCounts{true, false, 2, 1};

// Each case names an action, the canvas facts and the selection, and the answer expected from
// point_edit_row_enabled.
TEST(PointEditRows, are_enabled_by_the_canvas_and_the_selection) {
  struct Case {
    const char* what;
    const char* action;
    WexoPathEditFacts canvas;
    bool selection;
    // The tag of the selected element, or none when nothing is selected.
    std::optional<std::string> tag;
    bool enabled;
  };
  // Join and smooth switch source: while points are edited they look at the anchors, otherwise at
  // the selection. So join needs exactly a joinable pair in editing, but accepts a selected "g"
  // with no canvas, and smooth then accepts a path and refuses text and groups. Averaging and
  // reorienting depend on anchors alone. Rounding corners needs only that editing is on, even with
  // no anchor and no selection.
  const Case cases[] = {
      {"average needs two anchors", "x_object_average", kEditingOne, true, "edit_path", false},
      {"average with two", "x_object_average", kEditingTwo, true, "edit_path", true},
      {"average without a canvas", "x_object_average", kNoCanvas, true, "path", false},
      {"reorient with a target", "x_reorient_path", kEditingOne, true, "edit_path", true},
      {"reorient without one", "x_reorient_path", kEditingTwo, true, "edit_path", false},
      {"reorient without a canvas", "x_reorient_path", kNoCanvas, true, "path", false},
      {"round corners while editing", "x_round_selected_corners", kEditingNone, false, std::nullopt, true},
      {"round corners outside editing", "x_round_selected_corners", kIdleWithCounts, true, "path", false},
      {"join two anchors", "x_object_join", kEditingTwo, true, "edit_path", true},
      {"join two anchors it cannot connect", "x_object_join", kEditingTwoUnjoinable, true, "edit_path", false},
      {"join one anchor", "x_object_join", kEditingOne, true, "edit_path", false},
      {"join three anchors", "x_object_join", kEditingThree, true, "edit_path", false},
      {"join selected paths", "x_object_join", kIdle, true, "path", true},
      {"join with nothing selected", "x_object_join", kIdle, false, std::nullopt, false},
      {"join without a canvas reads the selection", "x_object_join", kNoCanvas, true, "g", true},
      {"smooth selected anchors", "x_smooth_path", kEditingOne, true, "edit_path", true},
      {"smooth with no anchor selected", "x_smooth_path", kEditingNone, true, "edit_path", false},
      {"smooth a selected path", "x_smooth_path", kIdle, true, "path", true},
      {"smooth a path being edited", "x_smooth_path", kNoCanvas, true, "edit_path", true},
      {"smooth a text", "x_smooth_path", kIdle, true, "text", false},
      {"smooth a group", "x_smooth_path", kIdle, true, "g", false},
  };
  for (const Case& c : cases) {
    // The expected value is wrapped in an optional so that a disabled row must answer false; an
    // empty answer would fail the case.
    EXPECT_EQ(point_edit_row_enabled(c.action, c.canvas, c.selection, c.tag), std::optional<bool>(c.enabled))
        << c.what;
  }
  // An empty result means the rule does not cover this action, which a caller must keep apart from
  // a disabled row.
  EXPECT_EQ(point_edit_row_enabled("x_group", kEditingTwo, true, "path"), std::nullopt);
}

TEST(PointEditRows, join_and_smooth_act_on_anchors_only_while_editing) {
  // These three work on anchors by nature, so the answer is true even when no editing is going on.
  // It says what the row would act on, not whether it is enabled.
  for (const char* action : {"x_object_average", "x_reorient_path", "x_round_selected_corners"}) {
    EXPECT_TRUE(point_edit_row_acts_on_anchors(action, kIdle)) << action;
  }
  for (const char* action : {"x_object_join", "x_smooth_path"}) {
    EXPECT_TRUE(point_edit_row_acts_on_anchors(action, kEditingTwo)) << action;
    // Two anchors are still counted here, yet the editing flag is off, so the row acts on whole
    // paths.
    EXPECT_FALSE(point_edit_row_acts_on_anchors(action, kIdleWithCounts)) << action;
    EXPECT_FALSE(point_edit_row_acts_on_anchors(action, kNoCanvas)) << action;
  }
  // An action outside the rule gives plain false here, since this function has no empty answer.
  EXPECT_FALSE(point_edit_row_acts_on_anchors("x_group", kEditingTwo));
}

}  // namespace
}  // namespace brenlow

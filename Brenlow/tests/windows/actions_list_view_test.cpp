// The Actions list: rows rebuilt from the store, selection kept by index,
// check boxes, dialog switches and disclosure edited in the store, the
// parameters line and shortcut texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/tests/list_view_fixtures.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoActionsListView.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Runs one list view over a private store. The constructor points the data folder at a temporary
// directory, builds the store, then the view on top of it; the delegate turns the view's callbacks
// into a counter and strings that tests can compare. Tests change the store directly, or press the
// view at computed points, and then read the result on the other side. The order counts: the
// folder is redirected before the store is built, and the view is destroyed before the store it
// points to.
class ActionsList : public ::testing::Test {
 protected:
  ActionsList() {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old != nullptr) savedHome_ = old;
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    store_.emplace();
    view_.emplace(nullptr, &*store_);
    view_->resize(320, 10);
    WexoActionsListDelegate d;
    d.selectionChanged = [this] { ++selectionChanges_; };
    // A level the row does not have arrives as -1, so a double-click on the first set is kept as
    // "0,-1,-1".
    d.doubleClick = [this](std::int64_t s, std::int64_t a, std::int64_t st) {
      calls_.push_back(std::to_string(s) + "," + std::to_string(a) + "," + std::to_string(st));
    };
    view_->setDelegate(d);
  }
  ~ActionsList() override {
    view_.reset();
    if (savedHome_) setenv("XDG_DATA_HOME", savedHome_->c_str(), 1);
  }

  // Set "S" > action "A" (F2, colour 4) > steps blur (dialog-capable) and
  // levels (dialog-capable) and plain.
  void fill() {
    store_->addSetNamed("S");
    store_->addActionNamed("A", 0, 2, true, false, 4);
    store_->beginRecordingAt(0, 0);
    store_->recordStepTool("bq_blur", {{"radius", 2}}, "Blur", true);
    store_->recordStepTool("bq_levels", nlohmann::json::object(), "", true);
    store_->recordStepTool("bq_plain", nlohmann::json::object(), "Plain", false);
    store_->stopRecording();
  }

  // Aims at the middle of a row 22 points high: row 2 gives y = 2 * 22 + 11 = 55.
  ListPointer at(double x, std::int64_t row, int clicks = 1) {
    ListPointer p;
    p.x = x;
    p.y = row * 22 + 11;
    p.clickCount = clicks;
    return p;
  }

  // Members are built in the order they are declared, so the Qt application exists before the view
  // is made.
  bool app_ = (ensure_qt_test_application(), true);
  // Declared ahead of the store, so the directory is removed only after the store is gone.
  korvi::testing::TempDir home_;
  std::optional<std::string> savedHome_;
  std::optional<WexoActionsStore> store_;
  std::optional<WexoActionsListView> view_;
  int selectionChanges_ = 0;
  std::vector<std::string> calls_;
};

TEST_F(ActionsList, rows_follow_the_store_and_its_disclosure_states) {
  EXPECT_TRUE(view_->rows().empty());
  EXPECT_EQ(view_->contentHeight(), 0);
  fill();
  ASSERT_EQ(view_->rows().size(), 5u);
  EXPECT_EQ(view_->rows()[4], (ActRow{ActRow::step, 0, 0, 2}));
  // Unfolding step 0 puts its parameters row right after it at index 3, which pushes steps 1 and 2
  // down and makes six rows.
  store_->toggleStepExpandedAt(0, 0, 0);
  EXPECT_EQ(view_->rows()[3], (ActRow{ActRow::parameters, 0, 0, 0}));
  store_->toggleSetExpandedAt(0);
  EXPECT_EQ(view_->rows().size(), 1u) << "a collapsed set hides everything below it";
  // Six rows come back, not five: folding the set hid the step's parameters row without closing
  // it.
  store_->toggleSetExpandedAt(0);
  EXPECT_EQ(view_->rows().size(), 6u);
  EXPECT_EQ(view_->height(), 6 * 22);
}

TEST_F(ActionsList, hit_codes_by_column) {
  fill();
  struct Case {
    double x;
    std::int64_t row;
    int hit;
  };
  // The disclosure column moves right with depth: 48 for the set, 64 for the action, 80 for a
  // step. The same x at another depth is plain row, code 1. Row 9 means y = 209, below the five
  // rows, which end at 110.
  const Case cases[] = {{6, 0, 2}, {26, 0, 3}, {48, 0, 4}, {64, 0, 1}, {64, 1, 4}, {80, 2, 4}, {48, 2, 1}, {6, 9, 0}};
  for (const Case& c : cases) {
    // Starts at a value that is no expected answer, so the -1 of a miss must have been written by
    // hitAt.
    std::int64_t row = -2;
    EXPECT_EQ(view_->hitAt(c.x, c.row * 22 + 11, &row), c.hit) << c.x << "," << c.row;
    EXPECT_EQ(row, c.hit == 0 ? -1 : c.row);
  }
}

TEST_F(ActionsList, presses_edit_the_store_and_select_the_row) {
  fill();
  view_->mouseDownAt(at(6, 2));
  EXPECT_FALSE(store_->library().sets[0].actions[0].steps[0].enabled);
  EXPECT_EQ(view_->selectedStep(), 0);
  EXPECT_EQ(selectionChanges_, 1);
  // Dialog switch of a partly-on action turns all on, then all off.
  view_->mouseDownAt(at(26, 2));
  // The press before this one reached step 0 alone; this one lands on the action's row and acts on
  // both capable steps at once.
  view_->mouseDownAt(at(26, 1));
  const auto& steps = store_->library().sets[0].actions[0].steps;
  EXPECT_TRUE(steps[0].dialog);
  EXPECT_TRUE(steps[1].dialog);
  EXPECT_FALSE(steps[2].dialog);
  view_->mouseDownAt(at(26, 1));
  EXPECT_FALSE(store_->library().sets[0].actions[0].steps[0].dialog);
  // A step that is not dialog-capable ignores its dialog column.
  view_->mouseDownAt(at(26, 4));
  EXPECT_FALSE(store_->library().sets[0].actions[0].steps[2].dialog);
  // Double-clicks: a step unfolds its parameters, an action goes to the palette.
  view_->mouseDownAt(at(200, 3, 2));
  EXPECT_TRUE(store_->library().sets[0].actions[0].steps[1].expanded);
  // Row 1 is still the action, because the parameters row just opened lies below row 3. The step's
  // double-click is absent from calls_: the view deals with it without telling the delegate.
  view_->mouseDownAt(at(200, 1, 2));
  view_->mouseDownAt(at(200, 0, 2));
  EXPECT_EQ(calls_, (std::vector<std::string>{"0,0,-1", "0,-1,-1"}));
  // The chevron toggles on every press.
  view_->mouseDownAt(at(64, 1));
  EXPECT_FALSE(store_->library().sets[0].actions[0].expanded);
}

TEST_F(ActionsList, selection_is_kept_by_index_and_cleared_when_gone) {
  fill();
  store_->addSetNamed("T");
  store_->addSetNamed("U");
  view_->selectSet(2, -1, -1);
  // The sets go from S, T, U to T, U, so the highest index left is 1.
  store_->deleteSetAt(0);
  EXPECT_EQ(view_->selectedSet(), -1) << "index 2 no longer exists";
  view_->selectSet(1, -1, -1);
  store_->deleteSetAt(0);
  EXPECT_EQ(view_->selectedSet(), -1);
  view_->selectSet(0, -1, -1);
  store_->addSetNamed("V");
  // U, V becomes V: index 0 is still in range, so the selection stays on it.
  store_->deleteSetAt(0);
  EXPECT_EQ(view_->selectedSet(), 0) << "same index, now another set";
}

TEST_F(ActionsList, parameters_line_reads_members_in_source_order) {
  struct Case {
    std::string args;
    std::string text;
  };
  // Strings lose their quotes and other values keep their source text. Whatever is not one whole
  // object, such as an array, a cut-off object or an object with text after it, reads the same as
  // an empty object.
  const Case cases[] = {
      {R"({"a": 1, "b": "x y"})", "a: 1, b: x y"},
      {R"({ "n" : [1, 2] , "t":true})", "n: [1, 2], t: true"},
      {"{}", "(no parameters)"},
      {"[1]", "(no parameters)"},
      {"{\"a\":", "(no parameters)"},
      {"{} x", "(no parameters)"},
  };
  for (const Case& c : cases) EXPECT_EQ(WexoActionsListView::parametersText(c.args), c.text) << c.args;
  std::string longArgs = "{";
  // Uncut, the 40 members would come to 548 characters: ten of 11, thirty of 12, and 39 separators
  // of two.
  for (int i = 0; i < 40; ++i) longArgs += (i ? "," : "") + std::string("\"key") + std::to_string(i) + "\":12345";
  longArgs += "}";
  std::string text = WexoActionsListView::parametersText(longArgs);
  EXPECT_LT(text.size(), 260u);
  // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes.
  EXPECT_EQ(text.substr(text.size() - 3), "\xE2\x80\xA6");
}

TEST_F(ActionsList, shortcut_texts_follow_the_key_convention) {
  EXPECT_EQ(WexoActionsListView::shortcutText(2, true, false), "Shift+F2");
  EXPECT_EQ(WexoActionsListView::shortcutText(2, false, true), "Ctrl+F2");
  EXPECT_EQ(WexoActionsListView::shortcutText(2, true, true), "Ctrl+Shift+F2");
  // 0 and 13 are the values on either side of F1 to F12; for 0 even both modifiers leave the text
  // empty.
  EXPECT_EQ(WexoActionsListView::shortcutText(0, true, true), "");
  EXPECT_EQ(WexoActionsListView::shortcutText(13, false, false), "");
}

TEST_F(ActionsList, paints_recording_and_selection_highlights) {
  fill();
  store_->beginRecordingAt(0, 0);
  view_->selectSet(0, -1, -1);
  // Room for exactly two rows, the set from y = 0 and the action from y = 22. The shift by 24
  // keeps the top byte of a pixel, its alpha, so the test compares how strong each highlight is
  // and not its colour.
  PanelSurface surface(320, 44, 1);
  view_->paintRows(surface.cr(), {0, 0, 320, 44}, testing::lightColours());
  EXPECT_EQ(surface.pixel(300, 5) >> 24, 0x30u) << "selected set row";
  EXPECT_EQ(surface.pixel(300, 22 + 5) >> 24, 0x1Cu) << "recording action row";
}

}  // namespace
}  // namespace brenlow

// The Actions palette's widgets: its content replaces the placeholder, the
// empty state, the footer's and menus' enabling as the selection, recording
// and playing change, the dialogs' trimming and replacement, and the
// function keys as Qt delivers them.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/actions/WexoActionsPaletteVM.h"
#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/palettes/WexoActionsPaletteView.h"
#include "Brenlow/palettes/WexoPaletteChromeView.h"
#include "Brenlow/palettes/actions_dialogs.h"
#include "Brenlow/palettes/actions_host.h"
#include "Brenlow/tests/palette_fixture.h"

namespace brenlow {
namespace {

// Tests the palette through the shared store and the shared view model, which outlive each test,
// so both are emptied around every run. SetUp redirects the data folder before the base fixture
// starts, then has the manager make the palette and finds the actions view inside its chrome. A
// test changes the store or the selection, calls refresh() and reads buttons and menu rows;
// commands sent to the view model open dialogs once the host is installed. TearDown closes an open
// dialog and deletes the chrome, and its content with it, before the store is cleared.
class ActionsPalette : public PaletteFixture {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old != nullptr) savedHome_ = old;
    setenv("XDG_DATA_HOME", (home_.path()).c_str(), 1);
    PaletteFixture::SetUp();
    store().clearAll();
    vm().select(-1, -1, -1);
    chrome_ = static_cast<WexoPaletteChromeView*>(manager_->makePaletteContent("Actions"));
    // Gives null if the chrome holds some other widget, which the first test asserts against
    // before it uses the view.
    view_ = dynamic_cast<WexoActionsPaletteView*>(chrome_->content());
    chrome_->resize(240, 300);
  }
  void TearDown() override {
    closeActionsDialog();
    delete chrome_;
    store().clearAll();
    PaletteFixture::TearDown();
    if (savedHome_) setenv("XDG_DATA_HOME", savedHome_->c_str(), 1);
  }
  static WexoActionsStore& store() { return WexoActionsStore::shared(); }
  static WexoActionsPaletteVM& vm() { return WexoActionsPaletteVM::shared(); }
  // Called after a change to the store or the selection and before the buttons are read.
  void refresh() {
    settle();
    view_->refresh();
  }
  // Set "S" with action "A" (one step) bound to F1.
  void fill() {
    store().addSetNamed("S");
    store().addActionNamed("A", 0, 1, false, false, 0);
    store().beginRecordingAt(0, 0);
    store().recordStepTool("bq_select", {{"action", "all"}}, "Select All", false);
    store().stopRecording();
  }
  // Lists a menu as text, with "-" in front of a disabled row: "-Play" is Play greyed out.
  // Separators are skipped, so an index into the result counts commands only.
  static std::vector<std::string> rows(QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* a : menu.actions()) {
      if (a->isSeparator()) continue;
      out.push_back((a->isEnabled() ? "" : "-") + a->text().toStdString());
    }
    return out;
  }

  korvi::testing::TempDir home_;
  std::optional<std::string> savedHome_;
  WexoPaletteChromeView* chrome_ = nullptr;
  WexoActionsPaletteView* view_ = nullptr;
};

TEST_F(ActionsPalette, ReplacesThePlaceholderAndShowsHelpWhileEmpty) {
  ASSERT_NE(view_, nullptr);
  for (QLabel* label : chrome_->findChildren<QLabel*>())
    EXPECT_NE(label->text().toStdString(), "Not available in this build yet.");
  refresh();
  EXPECT_TRUE(view_->showsEmptyState());
  EXPECT_FALSE(view_->stopButton()->isEnabled());
  EXPECT_FALSE(view_->playButton()->isEnabled());
  EXPECT_FALSE(view_->deleteButton()->isEnabled());
  // With nothing selected and nothing stored, the commands that create or load content must still
  // work, or an empty palette could not be filled.
  EXPECT_TRUE(view_->newSetButton()->isEnabled());
  EXPECT_TRUE(view_->newActionButton()->isEnabled());
  QMenu menu;
  view_->addOptionsMenuRows(menu);
  EXPECT_EQ(rows(menu), (std::vector<std::string>{"New Action\u2026", "New Set\u2026", "-Duplicate", "-Delete", "-Play",
                                                   "Start Recording", "-Insert Stop\u2026", "-Action Options\u2026",
                                                   "-Rename Set\u2026", "-Clear All Actions", "Load Actions\u2026",
                                                   "Replace Actions\u2026", "-Save Actions\u2026"}));
  fill();
  refresh();
  EXPECT_FALSE(view_->showsEmptyState());
}

TEST_F(ActionsPalette, EnablingFollowsSelectionRecordingAndPlaying) {
  fill();
  vm().select(0, -1, -1);
  refresh();
  QMenu setMenu;
  view_->addOptionsMenuRows(setMenu);
  // Compared with the empty palette, Duplicate, Delete, Rename Set, Clear All Actions and Save
  // Actions are now on. Play, Insert Stop and Action Options stay off, since a set alone is
  // selected.
  EXPECT_EQ(rows(setMenu), (std::vector<std::string>{"New Action\u2026", "New Set\u2026", "Duplicate", "Delete",
                                                      "-Play", "Start Recording", "-Insert Stop\u2026",
                                                      "-Action Options\u2026", "Rename Set\u2026", "Clear All Actions",
                                                      "Load Actions\u2026", "Replace Actions\u2026",
                                                      "Save Actions\u2026"}));
  EXPECT_FALSE(view_->playButton()->isEnabled());
  EXPECT_TRUE(view_->deleteButton()->isEnabled());

  // Selecting the step is enough to make Play available, though the set selected before it was
  // not.
  vm().select(0, 0, 0);
  refresh();
  EXPECT_TRUE(view_->playButton()->isEnabled());
  QMenu stepMenu;
  view_->addOptionsMenuRows(stepMenu);
  // Index 8 is Rename Set, counted from 0 without separators; it is off because the selection is
  // now deeper than a set.
  EXPECT_EQ(rows(stepMenu)[8], "-Rename Set\u2026");

  store().beginRecordingAt(0, 0);
  refresh();
  EXPECT_EQ(view_->recordButton()->toolTip().toStdString(), "Stop recording");
  EXPECT_FALSE(view_->playButton()->isEnabled());
  EXPECT_TRUE(view_->stopButton()->isEnabled());
  // The argument is an action's index, or -1 for the set itself, as the last rows checked below
  // show.
  QMenu* context = view_->contextMenu(0);
  EXPECT_EQ(rows(*context)[0], "-Play");
  EXPECT_EQ(rows(*context)[1], "Stop Recording");
  view_->stopButton()->click();
  EXPECT_FALSE(store().isRecording());

  QMenu* setContext = view_->contextMenu(-1);
  const std::vector<std::string> setRows = rows(*setContext);
  EXPECT_EQ(setRows.front(), "-Play");
  // A set's context menu keeps Start Recording off, while the options menu offered it for the same
  // kind of selection.
  EXPECT_EQ(setRows[1], "-Start Recording");
  EXPECT_EQ(setRows.back(), "Rename Set\u2026");
  EXPECT_EQ(rows(*view_->contextMenu(0)).back(), "Action Options\u2026");
}

TEST_F(ActionsPalette, NameDialogTrimsAndANewDialogReplacesTheOpenOne) {
  // The host has to be in place before newSet(), as the dialog is looked up right after that call.
  installActionsHost();
  vm().newSet();
  QWidget* first = currentActionsDialogContent();
  ASSERT_NE(first, nullptr);
  auto* field = first->findChild<QLineEdit*>("wexo.actions.dialog.name");
  auto* ok = first->findChild<QPushButton*>("wexo.actions.dialog.ok");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text().toStdString(), "Set 1");
  // Spaces alone count as no name, so OK goes off; it comes back as soon as one other character is
  // present.
  field->setText("   ");
  EXPECT_FALSE(ok->isEnabled());
  field->setText("  Mine \t");
  EXPECT_TRUE(ok->isEnabled());
  ok->click();
  settle();
  ASSERT_EQ(store().setCount(), 1);
  EXPECT_EQ(store().setNameAt(0), "Mine");
  // The dialog is gone by now, so field and ok must not be used again; the rename below looks up
  // its own widgets.
  EXPECT_EQ(currentActionsDialogContent(), nullptr);

  // Rename while New Set is open: only the newer dialog's OK counts.
  vm().newSet();
  // renameSet() works on the selected set, so the selection is made while the New Set dialog is
  // still open.
  vm().select(0, -1, -1);
  vm().renameSet();
  settle();
  QWidget* rename = currentActionsDialogContent();
  ASSERT_NE(rename, nullptr);
  rename->findChild<QLineEdit*>("wexo.actions.dialog.name")->setText("Other");
  rename->findChild<QPushButton*>("wexo.actions.dialog.ok")->click();
  settle();
  // Still one set: the New Set dialog that was replaced has added nothing.
  EXPECT_EQ(store().setCount(), 1);
  EXPECT_EQ(store().setNameAt(0), "Other");
  // The no-break space and the tab are trimmed at the ends, while the space between a and b stays.
  EXPECT_EQ(trimHorizontalSpace("\u00a0 a b\t"), "a b");
  // Trimming stops at a line break, so only the outer spaces go and both line breaks remain.
  EXPECT_EQ(trimHorizontalSpace(" \nx\n "), "\nx\n");
}

TEST_F(ActionsPalette, FunctionKeysPlayUnlessTheMenuOwnsThem) {
  fill();
  store().addActionNamed("Five", 0, 5, false, false, 0);
  // "Five" is the second action, index 1. It gets a step of its own so that F5 is not turned down
  // merely because there is nothing to play.
  store().beginRecordingAt(0, 1);
  store().recordStepTool("bq_select", nlohmann::json::object(), "x", false);
  store().stopRecording();
  struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool consumed;
  };
  // Only plain F1 is taken. The action is bound without Shift, Alt and Meta are passed on, F5 is
  // passed on although an action is bound to it, and F13 and A are not shortcut keys here.
  const Press presses[] = {
      {Qt::Key_F1, Qt::NoModifier, true},        {Qt::Key_F1, Qt::ShiftModifier, false},
      {Qt::Key_F1, Qt::AltModifier, false},      {Qt::Key_F1, Qt::MetaModifier, false},
      {Qt::Key_F5, Qt::NoModifier, false},       {Qt::Key_F13, Qt::NoModifier, false},
      {Qt::Key_A, Qt::NoModifier, false},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(std::to_string(p.key));
    settle();
    // The F1 press starts a real run. It has to be over before the next press, so that a refused
    // key is refused for its own sake and not because the player is busy.
    ASSERT_FALSE(WexoActionsPlayer::shared().isPlaying());
    const QKeyEvent event(QEvent::KeyPress, p.key, p.modifiers);
    EXPECT_EQ(handleActionShortcutEvent(event), p.consumed);
  }
  // Lets the last press settle before TearDown empties the store.
  settle();
}

}  // namespace
}  // namespace brenlow

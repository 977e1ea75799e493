// The Save Changes dialog's content: the question as typed, the three
// buttons and their keys.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "Brenlow/dialogs/WexoSaveChangesDialogView.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {

namespace {

// Builds the dialog's view with three callbacks that log into one list, so a single comparison at
// the end shows which action each key or button ran, in what order and how often.
TEST(SaveChangesDialog, names_the_document_literally_and_each_key_runs_its_action) {
  ensure_qt_test_application();
  std::vector<std::string> ran;
  WexoSaveChangesDialogView view(
      "50% \"final\" %@", [&] { ran.push_back("save"); }, [&] { ran.push_back("dont"); },
      [&] { ran.push_back("cancel"); });
  view.show();
  bool found = false;
  // The name holds a percent sign, quotes and %@, which would come out changed if it were ever
  // used as a format pattern.
  for (QLabel* label : view.findChildren<QLabel*>()) {
    found = found || label->text().toStdString() ==
                         "Do you want to save the changes you made to \u201C50% \"final\" %@\u201D?";
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(view.width(), WexoSaveChangesDialogView::kWidth);
  for (QPushButton* button : {view.saveButton(), view.dontSaveButton(), view.cancelButton()}) {
    EXPECT_GE(button->minimumWidth(), WexoSaveChangesDialogView::kButtonMinWidth);
  }
  // The keys go to the view and not to a button, so the view itself must route them.
  QTest::keyClick(&view, Qt::Key_Return);
  QTest::keyClick(&view, Qt::Key_Escape);
  view.dontSaveButton()->click();
  EXPECT_EQ(ran, (std::vector<std::string>{"save", "cancel", "dont"}));
}

}  // namespace

}  // namespace brenlow

// A modifier a test pressed is not held in the next test of the program: a
// swatch click reads the keys held when it is handled, and a Ctrl left over
// from an earlier test's Ctrl+Z made it a Ctrl-click that painted nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

class KeysBetweenTests : public ::testing::Test {
 protected:
  void SetUp() override { ensure_qt_test_application(); }
};

// Sends Ctrl+Z and Shift+Tab presses to a field with no releases, as the
// palette shortcut tests do.
TEST_F(KeysBetweenTests, a_test_that_presses_modifiers_and_never_releases_them) {
  QLineEdit field;
  QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, "z");
  QApplication::sendEvent(&field, &undo);
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier);
  QApplication::sendEvent(&field, &back);
  EXPECT_NE(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier) << "Qt no longer keeps a sent press's keys";
}

TEST_F(KeysBetweenTests, the_next_test_starts_with_no_key_held) {
  EXPECT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
  EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
}

}  // namespace
}  // namespace brenlow

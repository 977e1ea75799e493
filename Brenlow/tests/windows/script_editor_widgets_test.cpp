// The script editor widget and the Script Parameters dialog as a user meets
// them: colours after typing, Ctrl+/ and Ctrl+S, pushed texts by version,
// and the dialog's fields handing back the edited texts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include "Brenlow/controls/WexoJSCodeEditor.h"
#include "Brenlow/dialogs/WexoScriptParamsDialog.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

// Feeds the editor widget and the parameters dialog with input and reads back texts, colours and
// callback results. Keys are sent as a direct key-press event, which reaches the widget without a
// shown or active window; no release follows. Colours are read from the formats laid over each
// block's layout, so they are checked as they would be drawn.
void press(QWidget* w, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent down(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(w, &down);
}

// A range covers `start` up to but not including `start + length`. An invalid colour means that no
// range covers the character, so it has the plain text colour.
QColor colour_at(WexoJSCodeEditor& editor, int block, int column) {
  const QTextBlock b = editor.document()->findBlockByNumber(block);
  for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
    if (column >= r.start && column < r.start + r.length) return r.format.foreground().color();
  }
  return {};
}

TEST(ScriptEditorWidget, ColoursCommandsAndVersionedTexts) {
  ensure_qt_test_application();
  WexoJSCodeEditor editor;
  int saves = 0;
  editor.onSave = [&] { ++saves; };
  // The arguments after the text are its version and whether the change can be undone.
  editor.applyText("var a = 1;\n// note", 1, false);
  EXPECT_EQ(editor.toPlainText(), "var a = 1;\n// note");
  // In "var a = 1;" column 0 is the v, column 4 the a and column 8 the 1.
  EXPECT_TRUE(colour_at(editor, 0, 0).isValid()) << "var is coloured";
  EXPECT_FALSE(colour_at(editor, 0, 4).isValid()) << "a is not";
  EXPECT_NE(colour_at(editor, 0, 8), colour_at(editor, 0, 0)) << "numbers and keywords differ";

  editor.applyText("changed", 1, true);
  EXPECT_EQ(editor.toPlainText(), "var a = 1;\n// note") << "the same version never touches the view";
  editor.applyText("var b;", 2, true);
  EXPECT_EQ(editor.toPlainText(), "var b;");
  editor.undo();
  EXPECT_EQ(editor.toPlainText(), "var a = 1;\n// note") << "an undoable push can be undone";

  editor.selectAll();
  press(&editor, Qt::Key_Slash, Qt::ControlModifier);
  // Every selected line gets "// ", even one that is a comment already, so the second press can
  // take off one layer and restore the text exactly.
  EXPECT_EQ(editor.toPlainText(), "// var a = 1;\n// // note");
  press(&editor, Qt::Key_Slash, Qt::ControlModifier);
  EXPECT_EQ(editor.toPlainText(), "var a = 1;\n// note");
  press(&editor, Qt::Key_S, Qt::ControlModifier);
  press(&editor, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(saves, 1);

  editor.moveCursor(QTextCursor::Start);
  // The comment is never closed, so it runs on into block 1, whose column 3 is the n of "note".
  // The short wait lets the colouring catch up.
  editor.insertPlainText("/* ");
  run_events_for(std::chrono::milliseconds(20));
  EXPECT_EQ(colour_at(editor, 1, 3), colour_at(editor, 0, 0)) << "an opened comment colours the lines after it";
}

TEST(ScriptParamsDialogWidget, FieldsEditTheTextsHandedBack) {
  ensure_qt_test_application();
  const std::vector<WexoScriptParam> params = parseScriptParams(
      "// @param n | Copies | integer | 3 | 1..10\n// @param f | Flip | bool | no\n"
      "// @param m | Mode | menu | FAST | fast, slow\n// @param t | Title | string | hi\n");
  std::vector<std::string> handed;
  bool cancelled = false;
  WexoScriptParamsDialog dialog("Tool", params, [&] { cancelled = true; },
                                [&](std::vector<std::string> v) { handed = std::move(v); });
  QList<QToolButton*> steps = dialog.findChildren<QToolButton*>();
  ASSERT_EQ(steps.size(), 2);
  // The two tool buttons belong to the integer field, and the first one steps up, from 3 to 4.
  steps[0]->click();
  dialog.findChild<QCheckBox*>()->click();
  QComboBox* mode = dialog.findChild<QComboBox*>();
  // The menu shows its own spelling of the default, but as it is not touched the text handed back
  // stays FAST.
  EXPECT_EQ(mode->currentText(), "fast");
  dialog.accept();
  EXPECT_EQ(handed, (std::vector<std::string>{"4", "true", "FAST", "hi"}));
  dialog.cancel();
  EXPECT_TRUE(cancelled);
}

}  // namespace
}  // namespace brenlow

/*
 * A plain text editor that sets its own height from the number of laid-out lines and turns Return
 * into a submit callback. Each text change, typed or set by code, runs the height calculation
 * again through the textChanged signal.
 */
#include "Brenlow/controls/WexoPromptField.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace brenlow {

WexoPromptField::WexoPromptField(int maxLines, QWidget* parent) : QPlainTextEdit(parent), max_lines_(maxLines) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(12);
  setFont(font);
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::StyledPanel);
  document()->setDocumentMargin(3);
  connect(this, &QPlainTextEdit::textChanged, this, [this] { fit_height(); });
  fit_height();
}

void WexoPromptField::showText(const QString& text) {
  // Setting equal text would reset the caret and the undo history.
  if (toPlainText() == text) return;
  setPlainText(text);
  moveCursor(QTextCursor::End);
}

void WexoPromptField::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Shift+Return falls through to the base class, which inserts the line break. Without a
  // callback, plain Return is still swallowed.
  if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
    if (onSubmit) onSubmit();
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void WexoPromptField::fit_height() {
  // Wrapped lines count as lines: the layout's line count of every block.
  int lines = 0;
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
    lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
  lines = std::clamp(lines, 1, max_lines_);
  const int line = fontMetrics().lineSpacing();
  const int frame = 2 * (frameWidth() + static_cast<int>(std::ceil(document()->documentMargin())));
  // Two lines with a spacing of 15, a frame width of 1 and a margin of 3 give 2 * 15 + 2 * (1 + 3)
  // + 2 = 40.
  setFixedHeight(lines * line + frame + 2);
  setVerticalScrollBarPolicy(lines >= max_lines_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

}  // namespace brenlow

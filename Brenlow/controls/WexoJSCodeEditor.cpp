/*
 * Implements a JavaScript text editor with colouring, a line-comment toggle and text pushed in by
 * its owner. User edits leave through `onChange`; pushes enter through applyText(), where the gate
 * decides whether they are shown and `pushing_` stops them from echoing back out. The highlighter
 * scans one line at a time and passes an unfinished construct on through the block state.
 */
#include "Brenlow/controls/WexoJSCodeEditor.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>

namespace brenlow {

namespace {

class JSHighlighter : public QSyntaxHighlighter {
 public:
  explicit JSHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    formats_[int(WexoJSTokenClass::string)].setForeground(QColor(0xff, 0x3b, 0x30));
    formats_[int(WexoJSTokenClass::templateLiteral)].setForeground(QColor(0xff, 0x3b, 0x30));
    formats_[int(WexoJSTokenClass::comment)].setForeground(QColor(0x28, 0xa7, 0x45));
    formats_[int(WexoJSTokenClass::directive)].setForeground(QColor(0xff, 0x95, 0x00));
    formats_[int(WexoJSTokenClass::number)].setForeground(QColor(0xaf, 0x52, 0xde));
    formats_[int(WexoJSTokenClass::keyword)].setForeground(QColor(0xff, 0x2d, 0x55));
  }

 protected:
  // The block state carries a block comment or template literal left open
  // at the end of a line into the next one.
  void highlightBlock(const QString& text) override {
    // Token positions count UTF-16 units, which is also what setFormat() expects, so no conversion
    // is needed.
    const std::u16string line(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
    // The first line has no predecessor and gets -1, which falls through to `none` just as 0 does.
    const int previous = previousBlockState();
    const WexoJSOpen open = previous == 1 ? WexoJSOpen::blockComment
                            : previous == 2 ? WexoJSOpen::templateLiteral
                                            : WexoJSOpen::none;
    const WexoJSScan scan = scan_javascript(line, 0, line.size(), open);
    for (const WexoJSToken& token : scan.tokens) {
      setFormat(int(token.start), int(token.length), formats_[int(token.kind)]);
    }
    // When this value changes, Qt highlights the next block too. Typing an opening block comment
    // turns 0 into 1 and so recolours the following lines until a state comes out unchanged.
    setCurrentBlockState(scan.open == WexoJSOpen::blockComment      ? 1
                         : scan.open == WexoJSOpen::templateLiteral ? 2
                                                                    : 0);
  }

 private:
  // Indexed by the numeric value of WexoJSTokenClass, so each kind the scanner returns must lie in
  // 0 to 5; a new class needs a larger array.
  QTextCharFormat formats_[6];
};

}  // namespace

WexoJSCodeEditor::WexoJSCodeEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("WexoJSCodeEditor");
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(12);
  setFont(font);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  document()->setDocumentMargin(4);
  highlighter_ = new JSHighlighter(document());
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!pushing_ && onChange) onChange(toPlainText().toStdString());
  });
}

void WexoJSCodeEditor::applyText(const std::string& text, std::int64_t version, bool undoable) {
  const QString pushed = QString::fromStdString(text);
  const QString current = toPlainText();
  const std::u16string a(reinterpret_cast<const char16_t*>(pushed.utf16()), std::size_t(pushed.size()));
  const std::u16string b(reinterpret_cast<const char16_t*>(current.utf16()), std::size_t(current.size()));
  // A refused push leaves the text, cursor and undo history untouched.
  if (!gate_.apply(version, a, b)) return;
  pushing_ = true;
  // Replacing the selected document through a cursor is a single undo step, whereas setPlainText()
  // clears the undo history.
  if (undoable && !current.isEmpty()) {
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(pushed);
  } else {
    setPlainText(pushed);
  }
  // textChanged is emitted synchronously during the edit above, so the flag can be dropped here.
  pushing_ = false;
}

void WexoJSCodeEditor::toggleLineComments() {
  QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart(), end = cursor.selectionEnd();
  QTextBlock first = document()->findBlock(start), last = document()->findBlock(end);
  const int from = first.position();
  // A block's length counts its separator, but no cursor position exists after the last one. For
  // the lines "a" and "b", the first ends at 0 + 2 = 2 and the last at 2 + 2 - 1 = 3.
  const int to = last.position() + last.length() - (last.next().isValid() ? 0 : 1);
  QTextCursor range(document());
  range.setPosition(from);
  range.setPosition(to, QTextCursor::KeepAnchor);
  // The document's paragraph separators stand for line feeds.
  const QString block = range.selectedText().replace(QChar::ParagraphSeparator, '\n');
  const std::u16string text(reinterpret_cast<const char16_t*>(block.utf16()), std::size_t(block.size()));
  const std::u16string changed = toggle_line_comments(text);
  // Leaving here avoids an empty undo step and a needless change report.
  if (changed == text) return;
  const QString replacement = QString::fromUtf16(changed.data(), qsizetype(changed.size()));
  range.insertText(replacement);
  range.setPosition(from);
  range.setPosition(from + int(replacement.size()), QTextCursor::KeepAnchor);
  setTextCursor(range);
}

void WexoJSCodeEditor::keyPressEvent(QKeyEvent* event) {
  // The modifiers must be exactly Ctrl, so Ctrl+Shift+S goes to the base editor.
  if (event->modifiers() == Qt::ControlModifier) {
    if (event->key() == Qt::Key_S) {
      if (onSave) onSave();
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_Slash) {
      toggleLineComments();
      event->accept();
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace brenlow

#include "Brenlow/controls/WexoAITranscriptText.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

#include "Brenlow/models/ai/WexoAIConsoleControls.h"

namespace brenlow {

namespace {

using Role = ai::WexoAIConsoleLine::Role;

QColor role_colour(Role role) {
  switch (role) {
    case Role::user: return QColor::fromRgbF(0.95f, 0.95f, 0.95f);
    case Role::assistant: return QColor::fromRgbF(0.55f, 0.9f, 0.6f);
    case Role::error: return QColor::fromRgbF(1.0f, 0.45f, 0.45f);
    case Role::info: return QColor::fromRgbF(0.6f, 0.6f, 0.6f);
  }
  return QColor(Qt::white);
}

QFont line_font() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(11);
  return f;
}

}  // namespace

WexoAITranscriptText::WexoAITranscriptText(QWidget* parent) : QTextEdit(parent) {
  setObjectName("aiTranscript");
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setUndoRedoEnabled(false);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  document()->setDocumentMargin(10);
  QPalette p = palette();
  p.setColor(QPalette::Base, QColor::fromRgbF(0.08f, 0.09f, 0.11f));
  p.setColor(QPalette::Text, QColor::fromRgbF(0.95f, 0.95f, 0.95f));
  setPalette(p);
  setFont(line_font());
}

void WexoAITranscriptText::show(const std::vector<ai::WexoAIConsoleLine>& lines) {
  bool prefix = lines.size() >= shown_ids_.size();
  for (std::size_t i = 0; prefix && i < shown_ids_.size(); ++i) prefix = lines[i].id == shown_ids_[i];
  if (!prefix) {
    clear();
    shown_ids_.clear();
  }
  for (std::size_t i = shown_ids_.size(); i < lines.size(); ++i) append(lines[i]);
}

void WexoAITranscriptText::append(const ai::WexoAIConsoleLine& line) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  QTextBlockFormat block;
  block.setBottomMargin(6);
  if (shown_ids_.empty()) {
    cursor.setBlockFormat(block);
  } else {
    cursor.insertBlock(block);
  }
  if (ai::ai_line_is_long(line)) {
    QTextFrameFormat box;
    box.setBackground(QColor(255, 255, 255, 10));
    box.setPadding(5);
    box.setBorder(0);
    cursor.insertFrame(box);
  }
  QTextCharFormat plain;
  plain.setFont(line_font());
  plain.setForeground(role_colour(line.role));
  cursor.insertText(QString::fromUtf8(ai::ai_line_prefix(line.role)), plain);
  for (const ai::WexoAIInlineSpan& span : ai::ai_inline_markdown(line.text)) {
    QTextCharFormat f = plain;
    if (span.strong) f.setFontWeight(QFont::Bold);
    if (span.emphasis) f.setFontItalic(true);
    if (span.code) f.setBackground(QColor(255, 255, 255, 22));
    cursor.insertText(QString::fromStdString(span.text), f);
  }
  shown_ids_.push_back(line.id);
}

double WexoAITranscriptText::contentBottom() const {
  return document()->size().height() - verticalScrollBar()->value();
}

void WexoAITranscriptText::scrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

}  // namespace brenlow

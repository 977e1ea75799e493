/*
 * Keeps console lines in one rich-text document and lays child widgets over it for the long lines
 * and the busy row. show compares line ids with those already shown and, where it can, appends
 * just the new tail. A long line reserves its space with a frame in the document; fit_long_boxes
 * sizes that space and place_children moves the widgets over it, so sizing has to come before
 * placing. Once setBusyRow has made its connections, scrolling and changes of the document's size
 * place the widgets again.
 */
#include "Brenlow/controls/WexoAITranscriptText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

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

// Equals the document margin set in the constructor; the box widths and the busy row's position
// rely on the two agreeing.
constexpr int kInset = 10;
constexpr int kSpacing = 6;

// The role's prefix, then the text's inline Markdown.
void insert_line(QTextCursor& cursor, const ai::WexoAIConsoleLine& line) {
  QTextCharFormat plain;
  plain.setFont(line_font());
  plain.setForeground(role_colour(line.role));
  cursor.insertText(QString::fromUtf8(ai::ai_line_prefix(line.role)), plain);
  // Each span starts from the role's plain format, so strong, emphasis and code can combine on one
  // span.
  for (const ai::WexoAIInlineSpan& span : ai::ai_inline_markdown(line.text)) {
    QTextCharFormat f = plain;
    if (span.strong) f.setFontWeight(QFont::Bold);
    if (span.emphasis) f.setFontItalic(true);
    if (span.code) f.setBackground(QColor(255, 255, 255, 22));
    cursor.insertText(QString::fromStdString(span.text), f);
  }
}

}  // namespace

WexoAITranscriptText::WexoAITranscriptText(QWidget* parent) : QTextEdit(parent) {
  setObjectName("aiTranscript");
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Otherwise the document would keep an undo history of the appended text.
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
  // The shown ids must be a prefix of the new ones. With a, b shown, a, b, c appends c, while a, c
  // or a alone starts again. Text is not compared, so a line whose text changes needs a new id to
  // be drawn anew.
  bool prefix = lines.size() >= shown_ids_.size();
  for (std::size_t i = 0; prefix && i < shown_ids_.size(); ++i) prefix = lines[i].id == shown_ids_[i];
  if (!prefix) {
    // The boxes belong to the viewport, so clear() would not remove them, and the frames they
    // point to go away with the old content.
    for (LongBox& long_box : long_boxes_) delete long_box.box;
    long_boxes_.clear();
    clear();
    shown_ids_.clear();
    // Clearing gives the document a fresh root frame with its default margin, so the room for the
    // busy row has to be reserved again.
    showBusyRow(busy_shown_);
  }
  const std::size_t boxes = long_boxes_.size();
  for (std::size_t i = shown_ids_.size(); i < lines.size(); ++i) append(lines[i]);
  // Placed once for the whole batch, and only when it added a box.
  if (long_boxes_.size() != boxes) place_children();
}

void WexoAITranscriptText::append(const ai::WexoAIConsoleLine& line) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  QTextBlockFormat block;
  block.setBottomMargin(kSpacing);
  // An empty document already holds one block, which the first line takes over; inserting another
  // would leave a blank line at the top.
  if (shown_ids_.empty()) {
    cursor.setBlockFormat(block);
  } else {
    cursor.insertBlock(block);
  }
  shown_ids_.push_back(line.id);
  if (!ai::ai_line_is_long(line)) {
    insert_line(cursor, line);
    return;
  }
  // A long line scrolls in a box of its own over a frame that keeps its
  // place in the transcript.
  QTextFrameFormat place;
  place.setBorder(0);
  place.setPadding(0);
  place.setBottomMargin(kSpacing);
  QTextFrame* frame = cursor.insertFrame(place);
  // As a child of the viewport the box is clipped to the visible area and positioned in viewport
  // coordinates.
  auto* box = new QTextEdit(viewport());
  box->setObjectName("longLine");
  box->setReadOnly(true);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box->setUndoRedoEnabled(false);
  box->setFrameShape(QFrame::NoFrame);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A long unbroken run (a data URL, a path) wraps too instead of widening the box.
  box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  box->setStyleSheet("QTextEdit#longLine { background: rgba(255, 255, 255, 10); border-radius: 4px; }");
  QTextFrameFormat inset = box->document()->rootFrame()->frameFormat();
  inset.setTopMargin(4);
  inset.setBottomMargin(4);
  inset.setLeftMargin(6);
  inset.setRightMargin(6);
  box->document()->rootFrame()->setFrameFormat(inset);
  QTextCursor inner(box->document());
  insert_line(inner, line);
  box->show();
  long_boxes_.push_back({frame, box});
  fit_long_boxes();
}

std::vector<QTextEdit*> WexoAITranscriptText::longBoxes() const {
  std::vector<QTextEdit*> out;
  for (const LongBox& long_box : long_boxes_)
    if (long_box.box) out.push_back(long_box.box);
  return out;
}

void WexoAITranscriptText::fit_long_boxes() {
  const double width = std::max(40, viewport()->width() - 2 * kInset);
  for (LongBox& long_box : long_boxes_) {
    if (!long_box.box) continue;
    QTextDocument* inner = long_box.box->document();
    // The box's scroll bar is always on, so its width comes off before the text is wrapped and
    // measured.
    inner->setTextWidth(width - long_box.box->verticalScrollBar()->sizeHint().width());
    // Text 90.2 high gets a box of 91; text 600 high gets 260 and scrolls.
    const double height = std::min<double>(kLongBoxHeight, std::ceil(inner->size().height()));
    // The frame holds one empty line as high as the box.
    QTextCursor inside(long_box.frame->firstCursorPosition());
    QTextBlockFormat line = inside.blockFormat();
    long_box.height = int(height);
    // Writing the format only on a change spares the document a new layout and the size signals
    // that may follow.
    if (line.lineHeightType() != QTextBlockFormat::FixedHeight || line.lineHeight() != height) {
      line.setLineHeight(height, QTextBlockFormat::FixedHeight);
      inside.setBlockFormat(line);
    }
  }
}

int WexoAITranscriptText::bottom_inset() const {
  // With a busy row 20 high this is 10 + 6 + 20 = 36; with the row hidden or gone it is 10.
  return busy_shown_ && busy_row_ ? kInset + kSpacing + busy_row_->sizeHint().height() : kInset;
}

// The row must not be null, and each call connects both signals again. Room below the text is
// reserved by showBusyRow, not here.
void WexoAITranscriptText::setBusyRow(QWidget* row) {
  busy_row_ = row;
  row->setParent(viewport());
  row->setVisible(busy_shown_);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place_children(); });
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          [this] { place_children(); });
}

void WexoAITranscriptText::showBusyRow(bool shown) {
  busy_shown_ = shown;
  QTextFrameFormat root = document()->rootFrame()->frameFormat();
  // Changing the root frame's format lays the document out again, so it is left alone when the
  // margin already fits.
  if (root.bottomMargin() != bottom_inset()) {
    root.setBottomMargin(bottom_inset());
    document()->rootFrame()->setFrameFormat(root);
  }
  if (busy_row_) busy_row_->setVisible(shown);
  place_children();
}

void WexoAITranscriptText::place_children() {
  const int scrolled = verticalScrollBar()->value();
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  for (const LongBox& long_box : long_boxes_) {
    if (!long_box.box) continue;
    const QRectF at = layout->frameBoundingRect(long_box.frame);
    // Frame positions are in document coordinates: a frame at y 500 with a scroll of 120 puts its
    // box at 380 in the viewport.
    long_box.box->setGeometry(QRect(int(at.x()), int(at.y()) - scrolled, int(at.width()), long_box.height));
  }
  if (busy_row_ && busy_shown_) {
    const int height = busy_row_->sizeHint().height();
    // The row sits in the document's bottom margin. At a document height of 400, a row 20 high and
    // a scroll of 100, its top is 400 - 10 - 20 - 100 = 270.
    const int top = int(std::ceil(document()->size().height())) - kInset - height - scrolled;
    busy_row_->setGeometry(0, top, viewport()->width(), height);
  }
}

void WexoAITranscriptText::resizeEvent(QResizeEvent* event) {
  // The base class adapts the text to the new width first; the boxes are then measured and placed
  // against that layout.
  QTextEdit::resizeEvent(event);
  fit_long_boxes();
  place_children();
}

double WexoAITranscriptText::contentBottom() const {
  return document()->size().height() - verticalScrollBar()->value();
}

void WexoAITranscriptText::scrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

}  // namespace brenlow
